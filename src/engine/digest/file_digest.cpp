#include "engine/digest/file_digest.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "engine/digest/md4.h"
#include "engine/digest/md5.h"
#include "engine/digest/sha1.h"
#include "engine/digest/xxh128.h"

namespace vantro::engine::digest {
namespace {

// Large enough that system calls cost nothing next to the hashing, small enough to stay in the
// CPU's second-level cache while the digest walks over it.
constexpr std::size_t kReadBlockSize = std::size_t{4096} * 1024;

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

std::atomic<DigestReadHook> readHook{nullptr};

// Checked between reads, so a stop ends a digest of any size within one block or two.
constexpr std::size_t kStopCheckBytes = std::size_t{8} << 20;

// Feeds the file from its start to its end; false on a read error or a stop.
template <typename Algorithm>
[[nodiscard]] bool FeedFile(const fs::ReadableFile& file, Algorithm& algorithm, const std::atomic<bool>* stop) {
    const auto expectedSize = static_cast<std::uint64_t>(file.Info.Size);
    // One byte more than the file holds lets a small file arrive in a single read.
    const std::size_t bufferSize =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(expectedSize + 1, 4096, kReadBlockSize));
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
    std::size_t sinceCheck = 0;
    for (;;) {
        if (sinceCheck >= kStopCheckBytes) {
            sinceCheck = 0;
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
        }
        const Result<std::size_t> got = fs::ReadSome(file.File, buffer.get(), bufferSize, {});
        if (!got) return false;
        if (const DigestReadHook hook = readHook.load(std::memory_order_relaxed)) hook(got.Value());
        if (got.Value() == 0) return true;
        algorithm.Update(buffer.get(), got.Value());
        sinceCheck += got.Value();
    }
}

template <typename Algorithm>
std::string DigestOfFile(const fs::FolderHandle& folder, std::string_view name, Algorithm algorithm,
                         const std::atomic<bool>* stop) {
    const Result<fs::ReadableFile> file = fs::OpenForReading(folder, name, {});
    if (!file || !FeedFile(file.Value(), algorithm, stop)) return "";
    return HexText(algorithm.Finish());
}

template <typename Algorithm>
std::string DigestOfBytes(std::string_view bytes, Algorithm algorithm) {
    algorithm.Update(bytes);
    return HexText(algorithm.Finish());
}

}  // namespace

void SetDigestReadHook(DigestReadHook hook) {
    readHook.store(hook);
}

std::string FileDigestAt(const fs::FolderHandle& folder, std::string_view name, int method,
                         const std::atomic<bool>* stop) {
    switch (method) {
        case 0:
            return DigestOfFile(folder, name, Md4(), stop);
        case 1:
            return DigestOfFile(folder, name, Md5(), stop);
        case 2:
            return DigestOfFile(folder, name, Sha1(), stop);
        case 3:
            return DigestOfFile(folder, name, Xxh128(), stop);
        default:
            return "";
    }
}

std::string EntryDigestAt(const fs::FolderHandle& folder, std::string_view name, int method,
                          const std::atomic<bool>* stop) {
    const Result<EntryInfo> entry = fs::LookAt(folder, name, {});
    if (!entry || entry->Kind != EntryKind::Link) return FileDigestAt(folder, name, method, stop);
    const Result<std::string> target = fs::ReadLinkTarget(folder, name, static_cast<std::size_t>(entry->Size), {});
    return target ? "link:" + target.Value() : std::string();
}

std::string FileDigest(const std::string& path, int method) {
    // A zero byte would cut the path short and open some other file.
    if (path.find('\0') != std::string::npos || path.empty() || path.back() == '/') return "";
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const Result<fs::FolderHandle> opened = fs::OpenRoot(folder, fs::FolderUse::Reach);
    if (!opened) return "";
    return FileDigestAt(opened.Value(), std::string_view(path).substr(slash + 1), method);
}

std::string BytesDigest(std::string_view bytes, int method) {
    switch (method) {
        case 0:
            return DigestOfBytes(bytes, Md4());
        case 1:
            return DigestOfBytes(bytes, Md5());
        case 2:
            return DigestOfBytes(bytes, Sha1());
        case 3:
            return DigestOfBytes(bytes, Xxh128());
        default:
            return "";
    }
}

}  // namespace vantro::engine::digest
