#include "engine/file_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "engine/md4.h"
#include "engine/md5.h"
#include "engine/sha1.h"

namespace vantro {
namespace {

// Large enough that system calls cost nothing next to the hashing, small enough to stay in the
// CPU's second-level cache while the digest walks over it.
constexpr std::size_t kReadBlockSize = 4096 * 1024;

template <std::size_t Size>
std::string HexText(const std::array<std::uint8_t, Size>& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * Size, '0');
    for (std::size_t i = 0; i < Size; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    return text;
}

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int Get() const { return fd_; }

private:
    int fd_;
};

// Opens path for reading when it names a regular file itself (not through a link) and gives its
// descriptor, or -1. O_NONBLOCK keeps a pipe from stalling the open; it is cleared again once the entry
// is known to be a plain file.
[[nodiscard]] int OpenRegularFile(const std::string& path, std::uint64_t& size) {
    // A zero byte would cut the path short and open some other file.
    if (path.find('\0') != std::string::npos) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

// Feeds the file from its start to its end; false on a read error.
template <typename Algorithm>
[[nodiscard]] bool FeedFile(int fd, std::uint64_t expectedSize, Algorithm& algorithm) {
    // One byte more than the file holds lets a small file arrive in a single read.
    const std::size_t bufferSize =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(expectedSize + 1, 4096, kReadBlockSize));
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), bufferSize);
        if (got > 0) {
            algorithm.Update(buffer.get(), static_cast<std::size_t>(got));
        } else if (got == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

template <typename Algorithm>
std::string DigestOfFile(const std::string& path, Algorithm algorithm) {
    std::uint64_t size = 0;
    const FileDescriptor file(OpenRegularFile(path, size));
    if (file.Get() < 0 || !FeedFile(file.Get(), size, algorithm)) return "";
    return HexText(algorithm.Finish());
}

template <typename Algorithm>
std::string DigestOfBytes(std::string_view bytes, Algorithm algorithm) {
    algorithm.Update(bytes);
    return HexText(algorithm.Finish());
}

}  // namespace

std::string FileDigest(const std::string& path, int method) {
    switch (method) {
        case 0:
            return DigestOfFile(path, Md4());
        case 1:
            return DigestOfFile(path, Md5());
        case 2:
            return DigestOfFile(path, Sha1());
        default:
            return "";
    }
}

std::string BytesDigest(std::string_view bytes, int method) {
    switch (method) {
        case 0:
            return DigestOfBytes(bytes, Md4());
        case 1:
            return DigestOfBytes(bytes, Md5());
        case 2:
            return DigestOfBytes(bytes, Sha1());
        default:
            return "";
    }
}

}  // namespace vantro
