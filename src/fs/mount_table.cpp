/*
 * Parses the kernel's mountinfo text and answers questions from it: one mount's point, type or
 * options by its id, where a held folder lies on its file system, and which mounts lie beneath it.
 * The parsers work on views and eat the text from the front, copying only what they return. The
 * lookups that return a Result read the table afresh on each call, so two of them may see
 * different tables. The placing functions take a table parsed beforehand and return pointers into
 * it, so that vector must outlive their results unchanged.
 */
#include "fs/mount_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <unordered_map>

#include "fs/document_file.h"

namespace vantro::fs {

namespace {

constexpr const char* kTablePath = "/proc/self/mountinfo";

// Without a space left, the rest of the line is the field and line becomes empty; from then on
// every call gives an empty field, so callers may ask for more fields than there are.
std::string_view NextField(std::string_view& line) {
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

// Takes at least one character off any text that is not empty, which is what ends the callers'
// loops; the last line needs no newline.
std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes a space, tab, newline and backslash in a path as "\ooo".
std::string Unescaped(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must be there: a "\04" at the end of the field is kept as written.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) && IsOctalDigit(field[i + 2]) &&
            IsOctalDigit(field[i + 3])) {
            // "\040" gives 0 << 6 | 4 << 3 | 0 = 32, a space.
            text.push_back(
                static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            // The decoded character is not looked at again, so "\134040" becomes the text "\040"
            // and not a space.
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

// The whole text must be the number: "8a", "-1" for these unsigned fields, an empty text or a
// value too large for Number all fail.
template <typename Number>
bool ReadNumber(std::string_view text, Number& number) {
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc{} && last == text.data() + text.size();
}

// "id parent major:minor root mount-point options ..."
std::optional<MountEntry> ParseLine(std::string_view line) {
    MountEntry mount;
    const std::string_view id = NextField(line);
    const std::string_view parent = NextField(line);
    const std::string_view device = NextField(line);
    const std::string_view root = NextField(line);
    const std::string_view point = NextField(line);
    const std::size_t colon = device.find(':');
    // A line cut short leaves empty fields, and those fail here. "25 1 8:2 / / rw" gives Id 25,
    // Parent 1, Major 8, Minor 2.
    if (colon == std::string_view::npos || !ReadNumber(id, mount.Id) || !ReadNumber(parent, mount.Parent) ||
        !ReadNumber(device.substr(0, colon), mount.Major) || !ReadNumber(device.substr(colon + 1), mount.Minor) ||
        root.empty() || point.empty())
        return std::nullopt;
    // Unescaped only after the split, or a space in a path would end its field early.
    mount.Root = Unescaped(root);
    mount.Point = Unescaped(point);
    return mount;
}

// The shape PathWithin's comparison needs. The kernel marks a deleted root with "//deleted" at its
// end, which the double slash gives away.
bool IsPlainPath(std::string_view path) {
    return path.starts_with('/') && path.find("//") == std::string_view::npos &&
           (path.size() == 1 || !path.ends_with('/'));
}

}  // namespace

std::optional<std::vector<MountEntry>> ParseMountTable(std::string_view mountinfo) {
    std::vector<MountEntry> table;
    while (!mountinfo.empty()) {
        const std::string_view line = NextLine(mountinfo);
        if (line.empty()) continue;
        std::optional<MountEntry> mount = ParseLine(line);
        if (!mount) return std::nullopt;
        table.push_back(std::move(*mount));
    }
    return table;
}

Result<std::vector<MountEntry>> ReadMountTable() {
    std::string mountinfo;
    if (!ReadRegularFile(kTablePath, mountinfo)) return OsError{EIO, "read", kTablePath};
    std::optional<std::vector<MountEntry>> table = ParseMountTable(mountinfo);
    if (!table) return OsError{EBADMSG, "mountinfo", kTablePath};
    return std::move(*table);
}

// Unlike ParseMountTable, this passes over a line it cannot read and goes on looking for the id.
std::optional<std::string> MountPointIn(std::string_view mountinfo, std::uint64_t mountId) {
    while (!mountinfo.empty()) {
        const std::optional<MountEntry> mount = ParseLine(NextLine(mountinfo));
        if (mount && mount->Id == mountId) return mount->Point;
    }
    return std::nullopt;
}

Result<std::string> MountPointOf(std::uint64_t mountId) {
    std::string mountinfo;
    if (!ReadRegularFile(kTablePath, mountinfo)) return OsError{EIO, "read", kTablePath};
    std::optional<std::string> point = MountPointIn(mountinfo, mountId);
    if (!point) return OsError{ENOENT, "mountinfo", kTablePath};
    return std::move(*point);
}

std::optional<MountType> MountTypeIn(std::string_view mountinfo, std::uint64_t mountId) {
    while (!mountinfo.empty()) {
        std::string_view line = NextLine(mountinfo);
        // ParseLine gets its own copy of the view, so line still starts at the id and the fields
        // below are counted from there.
        const std::optional<MountEntry> mount = ParseLine(line);
        if (!mount || mount->Id != mountId) continue;
        // Options and optional fields of any number, up to the separator.
        for (int field = 0; field < 6; ++field) NextField(line);
        // With "shared:1 - ext4 /dev/sda2 rw" left, "shared:1" is passed over, "-" stops the
        // search, and the next two fields are type and source, in that order.
        while (!line.empty()) {
            if (NextField(line) != "-") continue;
            MountType type;
            type.Type = Unescaped(NextField(line));
            type.Source = Unescaped(NextField(line));
            return type;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Result<MountType> MountTypeOf(std::uint64_t mountId) {
    std::string mountinfo;
    if (!ReadRegularFile(kTablePath, mountinfo)) return OsError{EIO, "read", kTablePath};
    std::optional<MountType> type = MountTypeIn(mountinfo, mountId);
    if (!type) return OsError{ENOENT, "mountinfo", kTablePath};
    return std::move(*type);
}

std::optional<std::string> MountOptionsIn(std::string_view mountinfo, std::uint64_t mountId) {
    while (!mountinfo.empty()) {
        std::string_view line = NextLine(mountinfo);
        const std::optional<MountEntry> mount = ParseLine(line);
        if (!mount || mount->Id != mountId) continue;
        // Five fields and not six: the sixth, the mount's own options, starts the answer.
        for (int field = 0; field < 5; ++field) NextField(line);
        std::string options(NextField(line));
        while (!line.empty()) {
            if (NextField(line) != "-") continue;
            NextField(line);  // type
            NextField(line);  // source
            const std::string_view own = NextField(line);
            // Both lists are joined unsorted and still escaped, so "rw,relatime" and "rw" give
            // "rw,relatime,rw": an option may occur twice.
            if (!own.empty()) options.append(",").append(own);
            return options;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Result<std::string> MountOptionsOf(std::uint64_t mountId) {
    std::string mountinfo;
    if (!ReadRegularFile(kTablePath, mountinfo)) return OsError{EIO, "read", kTablePath};
    std::optional<std::string> options = MountOptionsIn(mountinfo, mountId);
    if (!options) return OsError{ENOENT, "mountinfo", kTablePath};
    return std::move(*options);
}

bool PathWithin(std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder)) return false;
    // The size test comes first so that the index stays inside path. "/" needs its own case, since
    // the character after it already belongs to a name.
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

std::string_view PathBelow(std::string_view path, std::string_view folder) {
    path.remove_prefix(std::min(folder.size(), path.size()));
    while (path.starts_with('/')) path.remove_prefix(1);
    return path;
}

std::optional<FileSystemPlace> PlaceOnFileSystem(const std::vector<MountEntry>& table, const HeldPlace& held) {
    for (const MountEntry& mount : table) {
        if (mount.Id != held.Mount) continue;
        // The root is checked too, as the answer is built on it.
        if (!IsPlainPath(held.Path) || !IsPlainPath(mount.Root) || !PathWithin(held.Path, mount.Point))
            return std::nullopt;
        const std::string_view below = PathBelow(held.Path, mount.Point);
        FileSystemPlace place{&mount, mount.Root};
        if (!below.empty()) {
            // Root "/home", point "/mnt" and held path "/mnt/x" give "/home/x"; a root of "/"
            // already ends in the slash.
            if (place.Path != "/") place.Path += '/';
            place.Path += below;
        }
        return place;
    }
    return std::nullopt;
}

std::vector<const MountEntry*> MountsInside(const std::vector<MountEntry>& table, const HeldPlace& held) {
    const auto strictlyInside = [&held](const MountEntry& mount) {
        return mount.Point != held.Path && PathWithin(mount.Point, held.Path);
    };
    std::unordered_map<std::uint64_t, const MountEntry*> byId;
    for (const MountEntry& mount : table) byId.emplace(mount.Id, &mount);
    std::vector<const MountEntry*> inside;
    for (const MountEntry& mount : table) {
        if (!strictlyInside(mount)) continue;
        // Up the mounts it hangs on, each inside too, to the held folder's own; bounded in case the
        // table names a loop.
        const MountEntry* step = &mount;
        for (std::size_t hops = 0; hops <= table.size(); ++hops) {
            // Tested before the parent is looked up, because the held folder's own mount usually
            // lies at or above the folder and would fail strictlyInside.
            if (step->Parent == held.Mount) {
                inside.push_back(&mount);
                break;
            }
            const auto parent = byId.find(step->Parent);
            // With "/a" held on mount 25, mount 41 at "/a/b/c" on 40 at "/a/b" on 25 is listed;
            // were 40 at "/a" itself, the climb would stop here and leave 41 out.
            if (parent == byId.end() || parent->second == step || !strictlyInside(*parent->second)) break;
            step = parent->second;
        }
    }
    return inside;
}

MountOverlap OverlapOf(const MountEntry& mount, const FileSystemPlace& folder) {
    // Devices are compared first, so an odd root on another file system is Apart and not Unknown.
    if (folder.Mount == nullptr || !mount.SameFileSystem(*folder.Mount)) return MountOverlap::Apart;
    if (!IsPlainPath(mount.Root)) return MountOverlap::Unknown;
    // Equal paths pass both tests; asking this one first makes them Within.
    if (PathWithin(mount.Root, folder.Path)) return MountOverlap::Within;
    if (PathWithin(folder.Path, mount.Root)) return MountOverlap::Holds;
    return MountOverlap::Apart;
}

}  // namespace vantro::fs
