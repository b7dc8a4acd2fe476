#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// Where a mount is seen by this process, from the kernel's table of mounts.
namespace vantro::fs {

// The mount point of the mount numbered mountId in mountinfo's text (the fifth field, "\040"-style
// escapes undone), or nothing when no line has that number.
[[nodiscard]] std::optional<std::string> MountPointIn(std::string_view mountinfo, std::uint64_t mountId);
// The same read from /proc/self/mountinfo; ENOENT when the mount is not listed.
[[nodiscard]] Result<std::string> MountPointOf(std::uint64_t mountId);

}  // namespace vantro::fs
