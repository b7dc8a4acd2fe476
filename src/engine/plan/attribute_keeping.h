#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/layer_names.h"
#include "fs/tree_access.h"

namespace vantro::engine::plan {

// What a destination's file system keeps of what a run would give its entries, as its type and mount
// options tell: what it cannot keep is never compared, so a FAT stick does not show every entry as
// changed on every run.
struct KeptAttributes {
    bool Mode = true;
    bool Owner = true;
    bool Group = true;
    bool Time = true;  // to the nanosecond: a sub-second difference, and a folder's time
    bool Xattrs = true;

    bool operator==(const KeptAttributes&) const = default;
};

// By statfs's f_type, the mount table's type and source, and the mount's options (its own and the
// file system's, as MountOptionsIn gives them). FAT and exFAT (also through FUSE, and fuseblk, which
// does not name its program) keep none; NTFS and CIFS keep extended attributes but no Unix mode,
// owner or nanoseconds; uid=, gid= and umask= (fmask=, dmask=) fix the owner, group and mode of every
// entry, and quiet makes setting them succeed without effect.
[[nodiscard]] KeptAttributes KeptAttributesOn(std::uint64_t magic, std::string_view mountType,
                                              std::string_view mountSource, std::string_view options);

// Whose the run is: root may give entries any owner and group, a user any of its own groups.
struct RunPrivileges {
    bool Root = false;
    std::uint32_t User = 0;
    std::vector<std::uint32_t> Groups;  // the effective and the supplementary ones

    [[nodiscard]] bool MayGiveGroup(std::uint32_t group) const;
};

struct AttributeKeeping {
    KeptAttributes FileSystem;
    RunPrivileges Privileges;
};

// The destination root's file system and this process's privileges, read once before the comparison.
// A file system that cannot be told is taken as keeping everything, as before the comparison knew it.
[[nodiscard]] AttributeKeeping AttributeKeepingOf(const fs::FolderHandle& destinationRoot, std::string_view shownPath);

}  // namespace vantro::engine::plan
