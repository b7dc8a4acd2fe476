/*
 * Translates between the system's status, time and error values and the program's own types.
 * EntryInfoFromStatus gathers the smaller conversions into one EntryInfo, whether the status came
 * from stat or lstat; the caller's choice decides if a link is seen as itself. The failure helpers
 * pair an error code with the operation and the path to show.
 */
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "base/result.h"

#include "fs/entry_info.h"

namespace vantro::fs::posix {

[[nodiscard]] inline OsError Failure(int code, std::string_view operation, std::string_view shownPath) {
    return OsError{code, operation, std::string(shownPath)};
}

[[nodiscard]] inline OsError LastFailure(std::string_view operation, std::string_view shownPath) {
    // Reads errno, so call it straight after the failing call, before anything else can change it.
    return Failure(errno, operation, shownPath);
}

[[nodiscard]] inline FileTime TimeOf(const struct timespec& time) {
    // Nanoseconds count forwards even before 1970: half a second before it is -1 seconds and
    // 500000000 nanoseconds.
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

[[nodiscard]] inline struct timespec TimeSpec(FileTime time) {
    struct timespec spec {};
    spec.tv_sec = static_cast<time_t>(time.Seconds);
    spec.tv_nsec = static_cast<long>(time.Nanoseconds);
    return spec;
}

[[nodiscard]] inline EntryKind KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Special;
}

[[nodiscard]] inline SpecialKind SpecialKindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return SpecialKind::Pipe;
    if (S_ISSOCK(mode)) return SpecialKind::Socket;
    if (S_ISCHR(mode)) return SpecialKind::CharacterDevice;
    if (S_ISBLK(mode)) return SpecialKind::BlockDevice;
    return SpecialKind::Other;
}

[[nodiscard]] inline EntryInfo EntryInfoFromStatus(const struct stat& status) {
    EntryInfo info;
    info.Kind = KindOf(status.st_mode);
    // Special keeps its default for every other kind, so look at Kind first.
    if (info.Kind == EntryKind::Special) info.Special = SpecialKindOf(status.st_mode);
    info.Size = static_cast<std::int64_t>(status.st_size);
    info.ModificationTime = TimeOf(status.st_mtim);
    info.AccessTime = TimeOf(status.st_atim);
    info.ChangeTime = TimeOf(status.st_ctim);
    // Drops the type bits but keeps setuid, setgid and sticky: 0100644 becomes 0644.
    info.Permissions = static_cast<unsigned>(status.st_mode & 07777);
    info.Owner = status.st_uid;
    info.Group = status.st_gid;
    info.LinkCount = static_cast<std::uint64_t>(status.st_nlink);
    // Linux counts st_blocks in units of 512 bytes whatever the block size of the file system: 8
    // blocks are 4096 bytes.
    info.AllocatedBytes = static_cast<std::int64_t>(status.st_blocks) * 512;
    // Inode numbers are unique only within one device, so both are needed.
    info.Identity = EntryIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return info;
}

[[nodiscard]] inline int Descriptor(std::intptr_t native) {
    return static_cast<int>(native);
}

}  // namespace vantro::fs::posix
