#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// Where a mount is seen by this process, from the kernel's table of mounts.
namespace vantro::fs {

// One line of /proc/self/mountinfo, paths with the kernel's "\040"-style escapes undone.
struct MountEntry {
    std::uint64_t Id = 0;
    std::uint64_t Parent = 0;
    // The file system's device (major:minor): two mounts of one file system share it.
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    // The folder of that file system the mount shows, from the file system's own top ("/" for all of
    // it; a bind mount shows a folder below).
    std::string Root;
    // Where the mount is seen, in this process's mount namespace.
    std::string Point;

    [[nodiscard]] bool SameFileSystem(const MountEntry& other) const {
        return Major == other.Major && Minor == other.Minor;
    }
};

// Every line of mountinfo's text, in the table's order; nothing when a line cannot be read, since a
// table with a line left out could hide the mount that matters.
[[nodiscard]] std::optional<std::vector<MountEntry>> ParseMountTable(std::string_view mountinfo);
// The same read from /proc/self/mountinfo, once.
[[nodiscard]] Result<std::vector<MountEntry>> ReadMountTable();

// The mount point of the mount numbered mountId in mountinfo's text (the fifth field, "\040"-style
// escapes undone), or nothing when no line has that number.
[[nodiscard]] std::optional<std::string> MountPointIn(std::string_view mountinfo, std::uint64_t mountId);
// The same read from /proc/self/mountinfo; ENOENT when the mount is not listed.
[[nodiscard]] Result<std::string> MountPointOf(std::uint64_t mountId);

// What a line of mountinfo says after its " - ": the file system's type ("ext4", "fuse.fusefat",
// "fuseblk") and its source (a device, or what the mounting program named), escapes undone.
struct MountType {
    std::string Type;
    std::string Source;

    bool operator==(const MountType&) const = default;
};

// The type and source of the mount numbered mountId in mountinfo's text, or nothing when no line has
// that number or the line has no " - " separator.
[[nodiscard]] std::optional<MountType> MountTypeIn(std::string_view mountinfo, std::uint64_t mountId);
// The same read from /proc/self/mountinfo; ENOENT when the mount is not listed.
[[nodiscard]] Result<MountType> MountTypeOf(std::uint64_t mountId);

// The options of the mount numbered mountId in mountinfo's text: the mount's own (the sixth field)
// and the file system's (the last), joined by ",", as written ("rw,relatime,uid=1000,umask=022").
// Nothing when no line has that number or the line has no " - " separator.
[[nodiscard]] std::optional<std::string> MountOptionsIn(std::string_view mountinfo, std::uint64_t mountId);
// The same read from /proc/self/mountinfo; ENOENT when the mount is not listed.
[[nodiscard]] Result<std::string> MountOptionsOf(std::uint64_t mountId);

// True when path is folder or lies below it; both are absolute paths without a trailing "/" (but
// "/" itself), compared by whole names: "/a/bc" is not below "/a/b".
[[nodiscard]] bool PathWithin(std::string_view path, std::string_view folder);
// What path adds below folder, PathWithin being true: "" for folder itself, else "x/y" (no leading
// or trailing "/").
[[nodiscard]] std::string_view PathBelow(std::string_view path, std::string_view folder);

// A folder held open, as the table can place it: the mount it is reached through (fs::MountOf) and
// its path in this process's mount namespace (fs::SeenPathOf).
struct HeldPlace {
    std::uint64_t Mount = 0;
    std::string Path;
};

// A folder as its file system knows it: the device, and its path from the file system's own top.
struct FileSystemPlace {
    const MountEntry* Mount = nullptr;  // the mount it is reached through, in the table
    std::string Path;
};

// Where the held folder lies on its file system: its mount's root field with the folder's path
// below the mount point after it. Nothing when the table does not list that mount, when the path is
// not below the mount's point (the namespace shows it elsewhere), or when the root field is no path.
[[nodiscard]] std::optional<FileSystemPlace> PlaceOnFileSystem(const std::vector<MountEntry>& table,
                                                               const HeldPlace& held);

// The mounts a walk from the held folder can reach: mounted strictly below its path, on its own mount
// or on such a mount in turn (one mounted over the folder's path, or over a folder above it, is not
// reached from the folder held). In the table's order.
[[nodiscard]] std::vector<const MountEntry*> MountsInside(const std::vector<MountEntry>& table, const HeldPlace& held);

// How a mount's folder lies to a folder: apart (or on another file system), the folder itself or
// below it (the mount shows a part of it), above it (the mount shows it with more around it), or
// unknown when the mount's root field is no plain path (a folder since deleted).
enum class MountOverlap { Apart, Within, Holds, Unknown };
[[nodiscard]] MountOverlap OverlapOf(const MountEntry& mount, const FileSystemPlace& folder);

}  // namespace vantro::fs
