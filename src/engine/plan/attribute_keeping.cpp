/*
 * Works out which attributes a destination can hold and which ones this process may set.
 * AttributeKeepingOf gathers the privileges, file system number, mount type and options;
 * KeptAttributesOn turns the last three into flags, starting from all kept and taking away.
 */
#include "engine/plan/attribute_keeping.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/plan/date_tolerance.h"
#include "fs/mount_table.h"

namespace vantro::engine::plan {

namespace {

constexpr std::array<std::string_view, 2> kNtfsTypes{"ntfs3", "ntfs"};
constexpr std::array<std::string_view, 3> kCifsTypes{"cifs", "smb3", "smb2"};

template <typename List>
bool Lists(const List& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Whether the comma-separated options hold one that is name, or begins with name when name ends
// with "=".
bool HasOption(std::string_view options, std::string_view name) {
    // Whole options are compared, never text inside one. With "rw,uid=1000" and the name "uid=",
    // "rw" fails, the prefix is cut after the comma, and "uid=1000" matches by its beginning.
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        if (name.ends_with('=') ? option.starts_with(name) : option == name) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

KeptAttributes KeptAttributesOn(std::uint64_t magic, std::string_view mountType, std::string_view mountSource,
                                std::string_view options) {
    KeptAttributes kept;
    // Decided first: where nothing is kept, the mount options have nothing left to take away.
    if (TimeKeepingOf(magic, mountType, mountSource) == TimeKeeping::Fat || mountType == "fuseblk")
        return {false, false, false, false, false};
    if (Lists(kNtfsTypes, mountType) || Lists(kCifsTypes, mountType)) {
        // This replaces every flag, so it must come before the option tests below, which only
        // clear flags.
        kept = {false, false, false, false, true};
        if (HasOption(options, "nouser_xattr")) kept.Xattrs = false;
    }
    if (HasOption(options, "uid=")) kept.Owner = false;
    if (HasOption(options, "gid=")) kept.Group = false;
    if (HasOption(options, "umask=") || HasOption(options, "fmask=") || HasOption(options, "dmask=")) kept.Mode = false;
    if (HasOption(options, "quiet")) kept.Mode = kept.Owner = kept.Group = false;
    return kept;
}

bool RunPrivileges::MayGiveGroup(std::uint32_t group) const {
    // Root passes without a look at Groups, which need not list the group.
    return Root || std::find(Groups.begin(), Groups.end(), group) != Groups.end();
}

AttributeKeeping AttributeKeepingOf(const fs::FolderHandle& destinationRoot, std::string_view shownPath) {
    AttributeKeeping keeping;
    keeping.Privileges.User = fs::EffectiveUser();
    keeping.Privileges.Root = keeping.Privileges.User == 0;
    keeping.Privileges.Groups = fs::ProcessGroups();
    const Result<std::uint64_t> magic = fs::FileSystemTypeOf(destinationRoot, shownPath);
    const Result<std::uint64_t> mount = fs::MountOf(destinationRoot, shownPath);
    // Privileges are filled in by now and stay valid; FileSystem keeps its defaults, all true.
    if (!magic || !mount) return keeping;
    const Result<fs::MountType> type = fs::MountTypeOf(mount.Value());
    const Result<std::string> options = fs::MountOptionsOf(mount.Value());
    // A failed type or options lookup passes empty text, leaving the decision to whatever was
    // read.
    keeping.FileSystem = KeptAttributesOn(magic.Value(), type ? type->Type : std::string(),
                                          type ? type->Source : std::string(), options ? options.Value() : "");
    return keeping;
}

}  // namespace vantro::engine::plan
