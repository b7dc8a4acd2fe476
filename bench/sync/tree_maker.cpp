// Makes and changes the benchmark trees of bench/sync/run.sh, quickly and reproducibly.
//   bench_sync make ROOT SMALL_COUNT SMALL_MIN SMALL_MAX LARGE_COUNT LARGE_SIZE SEED
//   bench_sync change ROOT PER_MILLE SEED     appends to every n-th file, so size and time change
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFilesPerFolder = 100;
constexpr int kFoldersPerParent = 20;

struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

bool WriteRandom(const std::string& path, std::uint64_t size, Random& random, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    if (fd < 0) return false;
    std::vector<std::uint64_t> block(64 * 1024 / sizeof(std::uint64_t));
    std::uint64_t left = size;
    while (left > 0) {
        for (auto& word : block) word = random.Next();
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size() * 8));
        if (::write(fd, block.data(), chunk) != static_cast<ssize_t>(chunk)) {
            ::close(fd);
            return false;
        }
        left -= chunk;
    }
    return ::close(fd) == 0;
}

int Make(const std::string& root, long smallCount, long smallMin, long smallMax, long largeCount, long largeSize,
         std::uint64_t seed) {
    Random random{seed | 1};
    for (long index = 0; index < smallCount; ++index) {
        const long folder = index / kFilesPerFolder;
        const std::string parent =
            fmt::format("{}/set{:03}/part{:02}", root, folder / kFoldersPerParent, folder % kFoldersPerParent);
        if (index % kFilesPerFolder == 0) std::filesystem::create_directories(parent);
        const std::uint64_t size = smallMin + random.Next() % static_cast<std::uint64_t>(smallMax - smallMin + 1);
        if (!WriteRandom(fmt::format("{}/file{:06}.dat", parent, index), size, random, O_TRUNC)) return 1;
    }
    if (largeCount > 0) std::filesystem::create_directories(root + "/large");
    for (long index = 0; index < largeCount; ++index)
        if (!WriteRandom(fmt::format("{}/large/big{:03}.bin", root, index), largeSize, random, O_TRUNC)) return 1;
    return 0;
}

int Change(const std::string& root, long perMille, std::uint64_t seed) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    Random random{seed | 1};
    const long step = std::max<long>(1, 1000 / std::max<long>(1, perMille));
    long changed = 0;
    for (std::size_t index = random.Next() % step; index < files.size(); index += step) {
        if (!WriteRandom(files[index], 1 + random.Next() % 512, random, O_APPEND)) return 1;
        ++changed;
    }
    std::printf("%ld\n", changed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 8 && arguments[0] == "make")
        return Make(arguments[1], std::atol(arguments[2].c_str()), std::atol(arguments[3].c_str()),
                    std::atol(arguments[4].c_str()), std::atol(arguments[5].c_str()), std::atol(arguments[6].c_str()),
                    std::strtoull(arguments[7].c_str(), nullptr, 10));
    if (arguments.size() == 4 && arguments[0] == "change")
        return Change(arguments[1], std::atol(arguments[2].c_str()), std::strtoull(arguments[3].c_str(), nullptr, 10));
    std::fputs(
        "usage: bench_sync make ROOT SMALL_COUNT SMALL_MIN SMALL_MAX LARGE_COUNT LARGE_SIZE SEED\n"
        "       bench_sync change ROOT PER_MILLE SEED\n",
        stderr);
    return 2;
}
