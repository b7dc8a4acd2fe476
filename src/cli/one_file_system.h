#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantro::cli {

// The mount points strictly below root in the text of /proc/self/mountinfo (the fifth field, with
// its "\040"-style escapes undone), as paths relative to root without "/" at either end, in the
// table's order. root is resolved (no links) and ends with "/".
[[nodiscard]] std::vector<std::string> MountPointsBelow(std::string_view mountinfo, std::string_view root);

// The exclude pattern that matches exactly the folder at relative (anchored, every byte plain).
[[nodiscard]] std::string ExactFolderPattern(std::string_view relative);

}  // namespace vantro::cli
