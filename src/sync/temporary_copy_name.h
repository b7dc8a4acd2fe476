#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace vantro {

// Temporary copies are named kTemporaryCopyPrefix + "<pid>.<sequence>": the leading "." keeps them
// out of scans and the process id tells a live copy from a leftover of a killed run.
[[nodiscard]] std::string TemporaryCopyName(pid_t process, unsigned long sequence);
// The process id of a name of exactly that pattern, or nothing for any other name.
[[nodiscard]] std::optional<pid_t> OwnerOfTemporaryCopy(std::string_view name);

// The folder part of a path: everything up to and including its last "/" ("" for a bare name).
[[nodiscard]] std::string_view FolderPartOf(std::string_view path);

}  // namespace vantro
