#include "fs/document_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <utility>

#include <fmt/format.h>

namespace vantro::fs {

namespace {

// The same limit the kernel puts on a path's link chain.
constexpr int kMaximumLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

std::uint64_t RandomNumber() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(::getpid());
}

struct TemporaryFile {
    int Descriptor = -1;
    std::string Path;
};

Result<TemporaryFile> CreateTemporaryBeside(const std::string& target) {
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        TemporaryFile temporary;
        temporary.Path = fmt::format("{}{}{:016x}", folder, kTemporarySavePrefix, RandomNumber());
        // 0666 so that a new document gets the permissions the umask allows, as any created file.
        temporary.Descriptor = ::open(temporary.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.Descriptor >= 0) return temporary;
        if (errno != EEXIST) return LastOsError("open", temporary.Path);
    }
    return OsError{EEXIST, "open", folder};
}

Status WriteAll(int descriptor, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return LastOsError("write", path);
        }
        if (written == 0) return OsError{EIO, "write", path};
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Status FillTemporary(const TemporaryFile& temporary, std::span<const std::string_view> pieces,
                     const struct stat* previous) {
    if (previous != nullptr) {
        if (::fchmod(temporary.Descriptor, previous->st_mode & 07777) != 0)
            return LastOsError("fchmod", temporary.Path);
        // Only root can give the file away; for everyone else the document simply stays their own.
        if (previous->st_uid != ::geteuid() || previous->st_gid != ::getegid()) {
            const bool givenAway = ::fchown(temporary.Descriptor, previous->st_uid, previous->st_gid) == 0;
            static_cast<void>(givenAway);
        }
    }
    for (std::string_view piece : pieces) {
        if (Status status = WriteAll(temporary.Descriptor, piece, temporary.Path); !status) return status;
    }
    if (::fsync(temporary.Descriptor) != 0) return LastOsError("fsync", temporary.Path);
    return {};
}

void SyncFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

Result<std::string> ResolveLinkChain(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kMaximumLinkHops; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno == ENOENT) return current;
            return LastOsError("lstat", current);
        }
        if (!S_ISLNK(status.st_mode)) return current;
        // A full buffer may be a cut target, so it counts as too long rather than being used.
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) return LastOsError("readlink", current);
        if (static_cast<std::size_t>(length) == target.size()) return OsError{ENAMETOOLONG, "readlink", current};
        target.resize(static_cast<std::size_t>(length));
        if (target.empty()) return OsError{ENOENT, "readlink", current};
        if (target.front() == '/') {
            current = std::move(target);
        } else {
            current = FolderOf(current).append(target);
        }
    }
    return OsError{ELOOP, "readlink", path};
}

Status ReplaceFileContent(const std::string& path, std::span<const std::string_view> pieces) {
    Result<std::string> resolved = ResolveLinkChain(path);
    if (!resolved) return resolved.Error();
    const std::string& target = resolved.Value();

    struct stat previous {};
    bool hasPrevious = false;
    if (::stat(target.c_str(), &previous) == 0) {
        // A folder, device or pipe under the document's name is never replaced by a file.
        if (S_ISDIR(previous.st_mode)) return OsError{EISDIR, "open", target};
        if (!S_ISREG(previous.st_mode)) return OsError{EINVAL, "open", target};
        // A write-protected document stays as it is, as it would for a write in place.
        if (::access(target.c_str(), W_OK) != 0) return LastOsError("access", target);
        hasPrevious = true;
    }

    Result<TemporaryFile> temporary = CreateTemporaryBeside(target);
    if (!temporary) return temporary.Error();
    Status status = FillTemporary(temporary.Value(), pieces, hasPrevious ? &previous : nullptr);
    if (::close(temporary->Descriptor) != 0 && status) status = LastOsError("close", temporary->Path);
    if (status && ::rename(temporary->Path.c_str(), target.c_str()) != 0) status = LastOsError("rename", target);
    if (!status) {
        ::unlink(temporary->Path.c_str());
        return status;
    }
    SyncFolder(target);
    return {};
}

namespace {

// Reads up to `size` bytes, keeping fewer if the file shrank meanwhile; false on a read error.
bool ReadKnownSize(int descriptor, std::size_t size, std::string& data) {
    data.resize(size);
    std::size_t filled = 0;
    bool ok = true;
    while (filled < data.size()) {
        const ssize_t got = ::read(descriptor, data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    return ok;
}

// Reads to the end of a file that tells no size; false on a read error.
bool ReadToEnd(int descriptor, std::string& data) {
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        data.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& data) {
    data.clear();
    // O_NONBLOCK so that a FIFO under the document's name cannot hang the open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    struct stat status {};
    bool ok = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (ok && status.st_size > 0) {
        ok = ReadKnownSize(descriptor, static_cast<std::size_t>(status.st_size), data);
    } else if (ok) {
        // Files of /proc report no size: read to their end.
        ok = ReadToEnd(descriptor, data);
    }
    ::close(descriptor);
    return ok;
}

bool ReadWholeStream(std::FILE* file, std::string& data) {
    data.clear();
    const int descriptor = ::fileno(file);
    struct stat status {};
    if (descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) return false;

    // A stream that can tell its size is read in one request; any other is read to its end.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) size = -1;
    if (size > 0) {
        data.resize(static_cast<std::size_t>(size));
        const std::size_t got = std::fread(data.data(), 1, data.size(), file);
        data.resize(got);
        return !std::ferror(file);
    }
    if (size == 0) return true;
    char block[65536];
    while (true) {
        const std::size_t got = std::fread(block, 1, sizeof block, file);
        data.append(block, got);
        if (got < sizeof block) break;
    }
    return !std::ferror(file);
}

}  // namespace vantro::fs
