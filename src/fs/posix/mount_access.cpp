// Which mount a held folder is on, and what its file system allows in a name.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs/posix/status_conversion.h"
#include "fs/tree_access.h"

namespace vantro::fs {

using posix::Descriptor;
using posix::Failure;
using posix::LastFailure;

Result<std::uint64_t> MountOf(const FolderHandle& folder, std::string_view shownPath) {
    struct statx status {};
    // The empty path with AT_EMPTY_PATH asks about the descriptor's own folder, so no name is
    // looked up.
    if (::statx(Descriptor(folder.Native()), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0)
        return LastFailure("statx", shownPath);
    // statx succeeds even where the kernel leaves out a field it was asked for. Without this test
    // the zero from the initialisation would pass for a mount number.
    if ((status.stx_mask & STATX_MNT_ID) == 0) return Failure(ENOSYS, "statx", shownPath);
    return std::uint64_t{status.stx_mnt_id};
}

Result<std::string> SeenPathOf(const FolderHandle& folder, std::string_view shownPath) {
    const int descriptor = Descriptor(folder.Native());
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
        if (length < 0) return LastFailure("readlink", shownPath);
        // readlink neither ends its text with NUL nor says that it cut it, so a full buffer may
        // hold only a part. With 256 bytes, a length of 255 is taken as whole and 256 is read
        // again with 512.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        // Doubling from 256 reaches 1048576 at the thirteenth read; if that fills up too, the
        // search for a size ends here.
        if (path.size() >= 1U << 20U) return Failure(ENAMETOOLONG, "readlink", shownPath);
        path.resize(path.size() * 2);
    }
    // Text without a leading "/" is no absolute path, so the folder counts as having none.
    if (!path.starts_with('/')) return Failure(ENOENT, "readlink", shownPath);
    // A folder since deleted is shown with " (deleted)" after its old path, which names nothing; a
    // folder may have that name too, but then it has links.
    if (path.ends_with(" (deleted)")) {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) return LastFailure("fstat", shownPath);
        if (status.st_nlink == 0) return Failure(ENOENT, "readlink", shownPath);
    }
    return path;
}

Result<bool> IsMountTop(const FolderHandle& folder, std::string_view shownPath) {
    struct statx status {};
    // The mask may be 0 because the attributes come back whatever fields are asked for.
    if (::statx(Descriptor(folder.Native()), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, 0, &status) != 0)
        return LastFailure("statx", shownPath);
    // The first test asks whether the system reports this attribute at all, the second whether it
    // is set. An unset bit alone could not tell "no mount here" from "not known"; both give false.
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

Result<std::size_t> NameLimitOf(const FolderHandle& folder, std::string_view shownPath) {
    struct statfs status {};
    if (::fstatfs(Descriptor(folder.Native()), &status) != 0) return LastFailure("fstatfs", shownPath);
    return static_cast<std::size_t>(status.f_namelen);
}

Result<std::uint64_t> FileSystemTypeOf(const FolderHandle& folder, std::string_view shownPath) {
    struct statfs status {};
    if (::fstatfs(Descriptor(folder.Native()), &status) != 0) return LastFailure("fstatfs", shownPath);
    return static_cast<std::uint64_t>(status.f_type);
}

}  // namespace vantro::fs
