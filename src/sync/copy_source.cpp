#include "sync/copy_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sync/temporary_copy.h"

namespace vantro {

namespace {

Result<std::string> ReadLinkTarget(const std::string& source, std::size_t expectedLength) {
    std::string target(expectedLength + 1, '\0');
    for (;;) {
        const ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
        if (length < 0) return LastOsError("readlink", source);
        // A full buffer may mean the link changed since the look and grew: read again, larger.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

Result<CopySource> OpenCopySource(const std::string& source) {
    CopySource opened;
    if (::lstat(source.c_str(), &opened.Status) != 0) return LastOsError("lstat", source);
    const mode_t kind = opened.Status.st_mode & S_IFMT;
    if (kind == S_IFLNK) {
        Result<std::string> target = ReadLinkTarget(source, static_cast<std::size_t>(opened.Status.st_size));
        if (!target) return target.Error();
        opened.Kind = CopySourceKind::Link;
        opened.LinkTarget = std::move(target.Value());
        return opened;
    }
    if (kind == S_IFDIR) return OsError{EISDIR, "copy", source};
    if (kind != S_IFREG) return OsError{EOPNOTSUPP, "copy", source};

    // O_NONBLOCK: should the entry be swapped for a FIFO after the look, opening it cannot hang.
    const int descriptor = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) return LastOsError("open", source);
    opened.File = UniqueDescriptor(descriptor);
    if (::fstat(descriptor, &opened.Status) != 0) return LastOsError("fstat", source);
    if (!S_ISREG(opened.Status.st_mode)) return OsError{EOPNOTSUPP, "copy", source};
    return opened;
}

Status CopyLink(const CopySource& link, const std::string& destination) {
    Result<TemporaryCopy> copy = TemporaryCopy::CreateLink(destination, link.LinkTarget);
    if (!copy) return copy.Error();
    if (::geteuid() == 0)  // as for files: root keeps the owner; a failure leaves the link ours
        static_cast<void>(
            ::fchownat(AT_FDCWD, copy->Path().c_str(), link.Status.st_uid, link.Status.st_gid, AT_SYMLINK_NOFOLLOW));
    const struct timespec times[2] = {link.Status.st_atim, link.Status.st_mtim};
    if (::utimensat(AT_FDCWD, copy->Path().c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return LastOsError("utimensat", destination);
    return copy->Commit();
}

int WriteAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace vantro
