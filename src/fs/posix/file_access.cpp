// Files: opening for reading and writing, content, attributes and the locks of temporary files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "fs/posix/status_conversion.h"
#include "fs/tree_access.h"

namespace vantro::fs {

using posix::Descriptor;
using posix::Failure;
using posix::LastFailure;

namespace {

// Wraps the Linux calls that act on open files, turning each outcome into a Status or Result that
// carries the failure and the shown path. Functions taking an entry name reach it relative to a
// held folder and first pass it through IsSingleName, so a name can't lead into another folder. A
// new file comes from CreateFile, or from CreateUnnamedFile followed by LinkUnnamedFile; content
// and attributes then go through the handle. Reading, writing, copying and seeking share the
// descriptor's one offset, so their order matters. For locks the sequence is OpenToLock,
// LockExclusive, then StillNamed.
constexpr off_t kSequentialReadBytes = off_t{1} << 20;

// The system calls need a terminating NUL, which a string_view doesn't promise, hence the copy.
// Callers run IsSingleName first; it refuses embedded NULs, so c_str() can't cut the name short.
std::string NameText(std::string_view name) {
    return std::string(name);
}

}  // namespace

// Opens first and judges the type afterwards through the descriptor, so the returned info
// describes the very file that was opened, whatever happens to the name meanwhile. A link as the
// last component is refused by O_NOFOLLOW, a folder gives EISDIR, and other kinds that aren't
// regular files give EOPNOTSUPP.
Result<ReadableFile> OpenForReading(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "open", shownPath);
    const std::string cname = NameText(name);
    // O_NONBLOCK: should the entry be swapped for a FIFO after the look, opening it cannot hang.
    const int descriptor =
        ::openat(Descriptor(parent.Native()), cname.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return LastFailure("open", shownPath);
    // The handle takes the descriptor before the checks, which is why the early returns below
    // contain no close of their own.
    ReadableFile opened{FileHandle(descriptor), {}};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return LastFailure("fstat", shownPath);
    if (S_ISDIR(status.st_mode)) return Failure(EISDIR, "open", shownPath);
    if (!S_ISREG(status.st_mode)) return Failure(EOPNOTSUPP, "open", shownPath);
    // Of the flags F_SETFL changes only O_NONBLOCK was asked for above.
    if (::fcntl(descriptor, F_SETFL, 0) != 0) return LastFailure("fcntl", shownPath);
    // A longer read-ahead pays off only where there is more to read than the default window.
    if (status.st_size >= kSequentialReadBytes)
        static_cast<void>(::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL));
    opened.Info = posix::EntryInfoFromStatus(status);
    return opened;
}

// Reads a link's text without knowing its length for certain; expectedLength is only a first
// guess, and zero works too.
Result<std::string> ReadLinkTarget(const FolderHandle& parent, std::string_view name, std::size_t expectedLength,
                                   std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "readlink", shownPath);
    const std::string cname = NameText(name);
    // The extra byte tells a complete answer from a cut one, since readlinkat truncates silently.
    // With expectedLength 5 the buffer holds 6: a result of 5 is complete, while a result of 6 may
    // be cut, so the next try uses 12.
    std::string target(expectedLength + 1, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(Descriptor(parent.Native()), cname.c_str(), target.data(), target.size());
        if (length < 0) return LastFailure("readlink", shownPath);
        // A full buffer may mean the link changed since the look and grew: read again, larger.
        if (static_cast<std::size_t>(length) < target.size()) {
            // readlinkat writes no terminating NUL, so the returned length alone decides where the
            // target ends.
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Makes one successful read from the current offset and moves it on. The result may be smaller
// than size without the file having ended; for a nonzero size, 0 means end of file.
Result<std::size_t> ReadSome(const FileHandle& file, void* buffer, std::size_t size, std::string_view shownPath) {
    for (;;) {
        const ssize_t length = ::read(Descriptor(file.Native()), buffer, size);
        if (length >= 0) return static_cast<std::size_t>(length);
        if (errno != EINTR) return LastFailure("read", shownPath);
    }
}

// Keeps writing until the whole buffer is taken, as write may accept only a part. On failure,
// whatever was accepted earlier stays in the file and the count isn't reported.
Status WriteAll(const FileHandle& file, const void* data, std::size_t size, std::string_view shownPath) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(Descriptor(file.Native()), bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return LastFailure("write", shownPath);
        }
        // After a write of 4 out of 10 bytes, the next round starts at byte 4 with 6 left.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// Copies inside the kernel from one file's current offset to the other's; the null offset pointers
// make the call advance both. It may copy less than size, so callers go on with the remainder, and
// 0 for a nonzero size means the source has ended.
Result<std::size_t> CopyRange(const FileHandle& from, const FileHandle& to, std::size_t size,
                              std::string_view shownPath) {
    for (;;) {
        const ssize_t length =
            ::copy_file_range(Descriptor(from.Native()), nullptr, Descriptor(to.Native()), nullptr, size, 0);
        if (length >= 0) return static_cast<std::size_t>(length);
        if (errno != EINTR) return LastFailure("copy_file_range", shownPath);
    }
}

Result<EntryInfo> LookAtFile(const FileHandle& file, std::string_view shownPath) {
    struct stat status {};
    if (::fstat(Descriptor(file.Native()), &status) != 0) return LastFailure("fstat", shownPath);
    return posix::EntryInfoFromStatus(status);
}

Status FlushFile(const FileHandle& file, std::string_view shownPath) {
    // The hook runs before fsync, so it's called even when the flush then fails.
    CallFlushHook(FlushScope::File);
    if (::fsync(Descriptor(file.Native())) != 0) return LastFailure("fsync", shownPath);
    return {};
}

// Finds the next stretch of data at or after offset, with the end exclusive. If data fills 0 to
// 4096 and 8192 to 12288, offset 5000 gives 8192 and 12288. The end of the file counts as a hole,
// so a file without holes still yields an end. With no data left, lseek fails with ENXIO, which
// comes back as a failure. Both seeks move the file's offset, so use SeekTo before reading or
// copying the stretch.
Result<DataStretch> FindData(const FileHandle& file, std::int64_t offset, std::string_view shownPath) {
    const int descriptor = Descriptor(file.Native());
    const off_t start = ::lseek(descriptor, static_cast<off_t>(offset), SEEK_DATA);
    if (start < 0) return LastFailure("lseek", shownPath);
    const off_t end = ::lseek(descriptor, start, SEEK_HOLE);
    if (end < 0) return LastFailure("lseek", shownPath);
    return DataStretch{static_cast<std::int64_t>(start), static_cast<std::int64_t>(end)};
}

Status SeekTo(const FileHandle& file, std::int64_t offset, std::string_view shownPath) {
    if (::lseek(Descriptor(file.Native()), static_cast<off_t>(offset), SEEK_SET) < 0)
        return LastFailure("lseek", shownPath);
    return {};
}

// Growing adds a range that reads as zeros, shrinking drops the tail. The file's offset stays
// where it was, even if that is now past the end.
Status SetSize(const FileHandle& file, std::int64_t size, std::string_view shownPath) {
    for (;;) {
        if (::ftruncate(Descriptor(file.Native()), static_cast<off_t>(size)) == 0) return {};
        if (errno != EINTR) return LastFailure("ftruncate", shownPath);
    }
}

// O_EXCL makes creation fail with EEXIST when the name is taken, even by a dangling link, so a
// returned handle always belongs to a file made here. The process umask may clear bits of
// permissions; SetPermissions isn't subject to it. The handle is write-only.
Result<FileHandle> CreateFile(const FolderHandle& parent, std::string_view name, unsigned permissions,
                              std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "open", shownPath);
    const std::string cname = NameText(name);
    const int descriptor =
        ::openat(Descriptor(parent.Native()), cname.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 static_cast<mode_t>(permissions));
    if (descriptor < 0) return LastFailure("open", shownPath);
    return FileHandle(descriptor);
}

namespace {

// The name through which linkat reaches an open file: the descriptor's entry under /proc.
std::string OpenFileName(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

enum class ProcState { Unknown, Usable, Missing };
// Relaxed order is enough because the value stands alone and publishes no other data. Threads that
// meet Unknown together may each probe and store.
std::atomic<ProcState> procState{ProcState::Unknown};

// Whether /proc names this process's open files (it may be missing in a container or a chroot):
// once, by finding a held folder through it.
bool OpenFilesHaveNames(int folder) {
    const ProcState known = procState.load(std::memory_order_relaxed);
    if (known != ProcState::Unknown) return known == ProcState::Usable;
    struct stat held {};
    struct stat named {};
    // stat follows the /proc entry to what it refers to. Matching both device and inode proves it
    // leads to the held folder and isn't merely something existing at that path.
    const bool usable = ::fstat(folder, &held) == 0 && ::stat(OpenFileName(folder).c_str(), &named) == 0 &&
                        held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    // Missing is remembered as firmly as Usable, so later calls don't probe again.
    procState.store(usable ? ProcState::Usable : ProcState::Missing, std::memory_order_relaxed);
    return usable;
}

}  // namespace

// Makes a file with no name, which vanishes with its last descriptor unless LinkUnnamedFile names
// it. The /proc check comes first because that later step depends on it. EOPNOTSUPP tells the
// caller that this way isn't available here; other errors are passed on as they are.
Result<FileHandle> CreateUnnamedFile(const FolderHandle& folder, unsigned permissions, std::string_view shownPath) {
    const int at = Descriptor(folder.Native());
    if (!OpenFilesHaveNames(at)) return Failure(EOPNOTSUPP, "open", shownPath);
    const int descriptor = ::openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (descriptor >= 0) return FileHandle(descriptor);
    // Kernels before O_TMPFILE take it for O_DIRECTORY and refuse the folder with EISDIR.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return Failure(EOPNOTSUPP, "open", shownPath);
    return LastFailure("open", shownPath);
}

// Gives an unnamed file its first name. The parent must lie on the same file system as the file,
// as hard links can't cross to another.
Status LinkUnnamedFile(const FileHandle& file, const FolderHandle& parent, std::string_view name,
                       std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "link", shownPath);
    const std::string cname = NameText(name);
    // AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH; the /proc name of the descriptor is followed to the
    // open file itself, never looked up in a tree. linkat never replaces an entry at the new name.
    if (::linkat(AT_FDCWD, OpenFileName(Descriptor(file.Native())).c_str(), Descriptor(parent.Native()), cname.c_str(),
                 AT_SYMLINK_FOLLOW) != 0)
        return LastFailure("link", shownPath);
    return {};
}

Status LinkEntry(const FolderHandle& fromParent, std::string_view fromName, const FolderHandle& toParent,
                 std::string_view toName, std::string_view shownPath) {
    if (!IsSingleName(fromName) || !IsSingleName(toName)) return Failure(EINVAL, "link", shownPath);
    const std::string from = NameText(fromName);
    const std::string to = NameText(toName);
    // No AT_SYMLINK_FOLLOW: a link swapped in at fromName gets a second name itself, nothing beyond it.
    if (::linkat(Descriptor(fromParent.Native()), from.c_str(), Descriptor(toParent.Native()), to.c_str(), 0) != 0)
        return LastFailure("link", shownPath);
    return {};
}

// The duplicate shares the open file with the original, including its offset and any flock lock:
// reading through one moves the other, and the lock lasts until both are closed.
Result<FileHandle> DuplicateFile(const FileHandle& file, std::string_view shownPath) {
    const int descriptor = ::fcntl(Descriptor(file.Native()), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) return LastFailure("dup", shownPath);
    return FileHandle(descriptor);
}

// Only the new entry's name is checked. The target is stored as text, so it may contain slashes or
// point to nothing.
Status CreateLink(const FolderHandle& parent, std::string_view name, const std::string& target,
                  std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "symlink", shownPath);
    const std::string cname = NameText(name);
    if (::symlinkat(target.c_str(), Descriptor(parent.Native()), cname.c_str()) != 0)
        return LastFailure("symlink", shownPath);
    return {};
}

Status SetPermissions(const FileHandle& file, unsigned permissions, std::string_view shownPath) {
    if (::fchmod(Descriptor(file.Native()), static_cast<mode_t>(permissions)) != 0)
        return LastFailure("fchmod", shownPath);
    return {};
}

// An id of 0xFFFFFFFF leaves that owner or group unchanged. Changing ownership can clear
// set-user-ID and set-group-ID bits, so call SetPermissions afterwards if they matter.
Status SetOwner(const FileHandle& file, std::uint32_t owner, std::uint32_t group, std::string_view shownPath) {
    if (::fchown(Descriptor(file.Native()), owner, group) != 0) return LastFailure("fchown", shownPath);
    return {};
}

// futimens expects access first, then modification. A later write updates the modification time
// again, so set times after the content is complete.
Status SetTimes(const FileHandle& file, FileTime access, FileTime modification, std::string_view shownPath) {
    const struct timespec times[2] = {posix::TimeSpec(access), posix::TimeSpec(modification)};
    if (::futimens(Descriptor(file.Native()), times) != 0) return LastFailure("futimens", shownPath);
    return {};
}

// True means the lock is held; false arises only with DontWait, when another holder has it. A wait
// broken by a signal is resumed.
Result<bool> LockExclusive(const FileHandle& file, LockWait wait, std::string_view shownPath) {
    const int operation = LOCK_EX | (wait == LockWait::DontWait ? LOCK_NB : 0);
    for (;;) {
        if (::flock(Descriptor(file.Native()), operation) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        return LastFailure("flock", shownPath);
    }
}

// Read access suffices, since flock doesn't require a writable descriptor. Unlike OpenForReading,
// this doesn't check the entry's type and leaves O_NONBLOCK set.
Result<FileHandle> OpenToLock(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "open", shownPath);
    const std::string cname = NameText(name);
    const int descriptor =
        ::openat(Descriptor(parent.Native()), cname.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return LastFailure("open", shownPath);
    return FileHandle(descriptor);
}

// Tells whether the name still leads to the open file. Between opening and getting the lock,
// another process may have removed or replaced the entry, leaving the lock on a file nobody finds
// by that name. An absent entry gives false rather than an error.
Result<bool> StillNamed(const FolderHandle& parent, std::string_view name, const FileHandle& file,
                        std::string_view shownPath) {
    if (!IsSingleName(name)) return Failure(EINVAL, "lstat", shownPath);
    const std::string cname = NameText(name);
    struct stat named {};
    struct stat open {};
    if (::fstat(Descriptor(file.Native()), &open) != 0) return LastFailure("fstat", shownPath);
    if (::fstatat(Descriptor(parent.Native()), cname.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (IsAbsenceError(errno)) return false;
        return LastFailure("lstat", shownPath);
    }
    // The open handle keeps its inode from being reused, so an equal device and inode pair means
    // the same file. If inode 70 was opened and the name now shows 71, the result is false.
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace vantro::fs
