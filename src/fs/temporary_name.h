#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantro::fs {

// Name prefix of our temporary copies, so a leftover from a killed run is recognised and removed.
inline constexpr std::string_view kTemporaryCopyPrefix = ".vantro-partial.";

// Temporary copies are named kTemporaryCopyPrefix + "<pid>.<sequence>". The number only makes names
// unique; whether a copy is still being written is told by its lock, not by the process number, which
// means nothing in another PID namespace or on another machine sharing the folder.
[[nodiscard]] std::string TemporaryCopyName(long process, unsigned long sequence);
// The process number of a name of exactly that pattern, or nothing for any other name.
[[nodiscard]] std::optional<long> OwnerOfTemporaryCopy(std::string_view name);

}  // namespace vantro::fs
