#pragma once

#include <cstdint>

#include "fs/file_time.h"

namespace vantro::fs {

enum class EntryKind { Missing, File, Link, Folder, Special };

// What a Special entry is, for the warnings that say why it was left out.
enum class SpecialKind { None, Pipe, Socket, CharacterDevice, BlockDevice, Other };

// Which entry on which file system: two names with the same identity are one entry.
struct EntryIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const EntryIdentity&) const = default;
};

// What a look at one entry says, links not followed. Missing is a definite "not there" (ENOENT,
// ENOTDIR); a look that failed for another reason is an OsError, so "cannot tell" is never "absent".
struct EntryInfo {
    EntryKind Kind = EntryKind::Missing;
    SpecialKind Special = SpecialKind::None;
    std::int64_t Size = 0;  // a link's size is the length of its target text
    FileTime ModificationTime;
    FileTime AccessTime;
    FileTime ChangeTime;
    unsigned Permissions = 0;  // the 07777 bits
    std::uint32_t Owner = 0;
    std::uint32_t Group = 0;
    std::uint64_t LinkCount = 0;
    std::int64_t AllocatedBytes = 0;  // what the content takes on the device; less than Size for a sparse file
    EntryIdentity Identity;

    // Whole seconds, rounded down also before 1970.
    [[nodiscard]] std::int64_t ModificationSeconds() const { return ModificationTime.Seconds; }
    // Files and links count as files; special files do too for existence, though never copied.
    [[nodiscard]] bool IsFileLike() const {
        return Kind == EntryKind::File || Kind == EntryKind::Link || Kind == EntryKind::Special;
    }
};

}  // namespace vantro::fs
