// Entries held for their attributes: O_PATH descriptors, on which fchmod, fchown and futimens fail
// (EBADF). /proc/self/fd/N names the opened entry itself and is never resolved through the tree.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs/posix/status_conversion.h"
#include "fs/tree_access.h"

namespace vantro::fs {

using posix::Descriptor;
using posix::Failure;
using posix::LastFailure;

namespace {

// Descriptor 7 gives "/proc/self/fd/7". The text holds only while that descriptor is open: once it
// is closed, the number may name something else.
std::string SelfPath(std::intptr_t native) {
    return "/proc/self/fd/" + std::to_string(Descriptor(native));
}

Status ChangeMode(std::intptr_t native, unsigned permissions, std::string_view shownPath) {
    // Plain chmod follows the /proc link to the opened entry, which is how it gets past the EBADF
    // of fchmod. It needs /proc mounted.
    if (::chmod(SelfPath(native).c_str(), static_cast<mode_t>(permissions)) != 0)
        return LastFailure("chmod", shownPath);
    return {};
}

// AT_EMPTY_PATH acts on the descriptor's own entry: a held link's owner is the link's.
Status ChangeOwner(std::intptr_t native, std::uint32_t owner, std::uint32_t group, std::string_view shownPath) {
    // This one goes by the descriptor, without /proc. An owner or group of 4294967295, which is -1
    // to the system, leaves that one as it is.
    if (::fchownat(Descriptor(native), "", owner, group, AT_EMPTY_PATH) != 0) return LastFailure("chown", shownPath);
    return {};
}

Status ChangeTimes(std::intptr_t native, FileTime access, FileTime modification, std::string_view shownPath) {
    // The system tells the two times apart by position alone: access first, then modification.
    const struct timespec times[2] = {posix::TimeSpec(access), posix::TimeSpec(modification)};
    // The flags stay 0 so that the /proc link is followed; AT_SYMLINK_NOFOLLOW would aim at that
    // link and not at the entry held. AT_FDCWD plays no part, as the path is absolute.
    if (::utimensat(AT_FDCWD, SelfPath(native).c_str(), times, 0) != 0) return LastFailure("utimensat", shownPath);
    return {};
}

}  // namespace

Result<FileHandle> HoldEntry(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    // Refused before any system call, since openat would walk a "/" or ".." out of parent.
    if (!IsSingleName(name)) return Failure(EINVAL, "open", shownPath);
    // A string_view need not end in NUL, which openat relies on.
    const std::string cname(name);
    // O_PATH together with O_NOFOLLOW opens a link itself; without O_PATH a link would fail with
    // ELOOP.
    const int held = ::openat(Descriptor(parent.Native()), cname.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0) return LastFailure("open", shownPath);
    // The handle owns the descriptor from here on and closes it on destruction.
    return FileHandle(held);
}

Status SetHeldPermissions(const FileHandle& entry, unsigned permissions, std::string_view shownPath) {
    return ChangeMode(entry.Native(), permissions, shownPath);
}

Status SetHeldOwner(const FileHandle& entry, std::uint32_t owner, std::uint32_t group, std::string_view shownPath) {
    return ChangeOwner(entry.Native(), owner, group, shownPath);
}

Status SetHeldTimes(const FileHandle& entry, FileTime access, FileTime modification, std::string_view shownPath) {
    return ChangeTimes(entry.Native(), access, modification, shownPath);
}

Status SetFolderPermissions(const FolderHandle& folder, unsigned permissions, std::string_view shownPath) {
    return ChangeMode(folder.Native(), permissions, shownPath);
}

Status SetFolderOwner(const FolderHandle& folder, std::uint32_t owner, std::uint32_t group,
                      std::string_view shownPath) {
    return ChangeOwner(folder.Native(), owner, group, shownPath);
}

Status SetFolderTimes(const FolderHandle& folder, FileTime access, FileTime modification, std::string_view shownPath) {
    return ChangeTimes(folder.Native(), access, modification, shownPath);
}

}  // namespace vantro::fs
