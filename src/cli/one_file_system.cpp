/*
 * Lists the mounts under a root as relative paths, and turns such a path into an anchored exclude
 * pattern.
 */
#include "cli/one_file_system.h"

#include <optional>

#include "fs/mount_table.h"

namespace vantro::cli {

std::vector<std::string> MountPointsBelow(std::string_view mountinfo, std::string_view root) {
    std::vector<std::string> below;
    const std::optional<std::vector<fs::MountEntry>> table = fs::ParseMountTable(mountinfo);
    // A table that cannot be parsed gives the same empty list as a root with no mounts below it.
    if (!table) return below;
    // The table's paths have no "/" at their end, but for "/" itself.
    const std::string_view folder = root.size() > 1 && root.ends_with('/') ? root.substr(0, root.size() - 1) : root;
    for (const fs::MountEntry& mount : *table) {
        if (mount.Point == folder || !fs::PathWithin(mount.Point, folder)) continue;
        below.emplace_back(fs::PathBelow(mount.Point, folder));
    }
    return below;
}

std::string ExactFolderPattern(std::string_view relative) {
    std::string pattern = "/";
    for (const char c : relative) {
        if (c != '/') pattern += '\\';
        pattern += c;
    }
    return pattern + '/';
}

}  // namespace vantro::cli
