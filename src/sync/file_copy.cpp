// The default copy: content, permission bits and times, written beside the destination and renamed
// into place only when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "sync/copy_source.h"
#include "sync/file_operations.h"
#include "sync/temporary_copy.h"

namespace vantro {

namespace {

// Large enough to keep the call count low, small enough that a stop is seen well within a second.
constexpr std::size_t kRangeChunkBytes = std::size_t{8} << 20;
constexpr std::size_t kFallbackChunkBytes = std::size_t{1} << 20;

// copy_file_range refuses some pairs of files (other file systems, special file systems, old
// kernels); those are copied through a buffer instead.
bool CallsForFallback(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

Status CopyThroughBuffer(int in, int out, bool firstChunkDone, const CancelFlag* cancel, const std::string& source,
                         const std::string& destination) {
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new (std::nothrow) char[kFallbackChunkBytes]);
    if (!buffer) return OsError{ENOMEM, "read", source};
    for (bool started = firstChunkDone;; started = true) {
        if (started && IsCancelled(cancel)) return OsError{ECANCELED, "copy", destination};
        const ssize_t length = ::read(in, buffer.get(), kFallbackChunkBytes);
        if (length < 0) {
            if (errno == EINTR) continue;
            return LastOsError("read", source);
        }
        if (length == 0) return {};
        if (WriteAll(out, buffer.get(), static_cast<std::size_t>(length)) != 0)
            return LastOsError("write", destination);
    }
}

// Copies the content from the current offsets. The size from fstat bounds the fast path; a file
// that reports no size (or copies nothing at its start) is read to its end instead, as files of
// virtual file systems are.
Status CopyContent(int in, int out, std::int64_t size, const CancelFlag* cancel, const std::string& source,
                   const std::string& destination) {
    std::int64_t copied = 0;
    while (copied < size) {
        if (copied > 0 && IsCancelled(cancel)) return OsError{ECANCELED, "copy", destination};
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(size - copied, kRangeChunkBytes));
        const ssize_t length = ::copy_file_range(in, nullptr, out, nullptr, wanted, 0);
        if (length > 0) {
            copied += length;
            continue;
        }
        if (length == 0) {
            if (copied > 0) return {};  // the source shrank while we copied: we have all there is
            break;
        }
        if (errno == EINTR) continue;
        if (!CallsForFallback(errno)) return LastOsError("copy_file_range", destination);
        break;
    }
    if (size > 0 && copied >= size) return {};
    return CopyThroughBuffer(in, out, copied > 0, cancel, source, destination);
}

struct KeptOwnership {
    bool User = false;
    bool Group = false;
};

// Run as root, the copy gets the source's owner and group, as cp -a and rsync -a give it; otherwise
// it is ours, and keeps the source's only where they happen to be ours too.
KeptOwnership KeepOwnership(int out, const struct stat& source) {
    const uid_t user = ::geteuid();
    if (user == 0 && ::fchown(out, source.st_uid, source.st_gid) == 0) return {true, true};
    return {source.st_uid == user, source.st_gid == ::getegid()};
}

// Set-user and set-group bits are kept only where the copy keeps the owner they refer to.
mode_t PermissionBitsToKeep(const struct stat& source, KeptOwnership kept) {
    mode_t bits = source.st_mode & 07777;
    if (!kept.User) bits &= ~mode_t{S_ISUID};
    if (!kept.Group) bits &= ~mode_t{S_ISGID};
    return bits;
}

}  // namespace

Status ShellCopyFile(const std::string& source, const std::string& destination, const CancelFlag* cancel) {
    Result<CopySource> opened = OpenCopySource(source);
    if (!opened) return opened.Error();
    const CopySource& from = opened.Value();
    if (from.Kind == CopySourceKind::Link) return CopyLink(from, destination);

    // Only we may read the copy until it is complete and carries the source's bits.
    Result<TemporaryCopy> copy = TemporaryCopy::CreateFile(destination, S_IRUSR | S_IWUSR);
    if (!copy) return copy.Error();
    const int out = copy->Descriptor();
    if (Status copied = CopyContent(from.File.Get(), out, from.Status.st_size, cancel, source, destination); !copied)
        return copied;
    // After the content (writing clears set-user bits) and the owner (chown clears them too).
    const KeptOwnership kept = KeepOwnership(out, from.Status);
    if (::fchmod(out, PermissionBitsToKeep(from.Status, kept)) != 0) return LastOsError("fchmod", destination);
    // Last, since every write moves the modification time.
    const struct timespec times[2] = {from.Status.st_atim, from.Status.st_mtim};
    if (::futimens(out, times) != 0) return LastOsError("futimens", destination);
    return copy->Commit();
}

}  // namespace vantro
