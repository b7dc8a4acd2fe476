// Makes and changes the benchmark trees of bench/sync/run.sh, quickly and reproducibly.
//   bench_sync make ROOT SMALL_COUNT SMALL_MIN SMALL_MAX LARGE_COUNT LARGE_SIZE SEED
//   bench_sync change ROOT PER_MILLE SEED     appends to every n-th file, so size and time change
//   bench_sync adorn ROOT                     gives every file and folder a user.* attribute and an
//                                             ACL with one named user (folders a default ACL too)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFilesPerFolder = 100;
// With 100 files to a folder, one parent holds 20 * 100 = 2000 files.
constexpr int kFoldersPerParent = 20;

// A xorshift generator: the same starting state gives the same sequence, which makes the trees
// reproducible. The state must not be zero, because shifts and xors of zero stay zero for ever.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// The caller's flag decides what happens to an existing file: O_TRUNC replaces its content,
// O_APPEND adds size bytes to its end. A size of zero writes nothing and draws no random numbers.
bool WriteRandom(const std::string& path, std::uint64_t size, Random& random, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    if (fd < 0) return false;
    std::vector<std::uint64_t> block(64 * 1024 / sizeof(std::uint64_t));
    std::uint64_t left = size;
    while (left > 0) {
        // The whole 64 KiB block is refilled even for a short last chunk, so a file of 100 bytes
        // uses up 8192 draws. Changing that would change the content of every later file for the
        // same seed.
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
    // Setting the lowest bit keeps the state from being zero. It also means that seeds 4 and 5
    // give the same tree.
    Random random{seed | 1};
    for (long index = 0; index < smallCount; ++index) {
        const long folder = index / kFilesPerFolder;
        // File 4350 is in folder 43, and 43 / 20 = 2 with 3 left over, so it goes to
        // set002/part03/file004350.dat.
        const std::string parent =
            fmt::format("{}/set{:03}/part{:02}", root, folder / kFoldersPerParent, folder % kFoldersPerParent);
        // Files come in index order, so the first of each hundred makes the folder that the other
        // 99 rely on.
        if (index % kFilesPerFolder == 0) std::filesystem::create_directories(parent);
        // The + 1 makes both bounds reachable: 10 to 20 takes the remainder by 11, which is 0 to
        // 10. The maximum must not be below the minimum.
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
    // Directory iteration has no fixed order. Without the sort, the same seed could pick different
    // files on another run.
    std::sort(files.begin(), files.end());
    Random random{seed | 1};
    // Whole division turns the rate into a step: 10 per mille gives every 100th file, 300 gives
    // every 3rd. Rates below 1 count as 1, and rates above 1000 change every file.
    const long step = std::max<long>(1, 1000 / std::max<long>(1, perMille));
    long changed = 0;
    // The start is drawn from 0 to step - 1, so a list shorter than the step may have no file
    // changed.
    for (std::size_t index = random.Next() % step; index < files.size(); index += step) {
        // Appends 1 to 512 bytes, never 0, so that each chosen file really grows.
        if (!WriteRandom(files[index], 1 + random.Next() % 512, random, O_APPEND)) return 1;
        ++changed;
    }
    std::printf("%ld\n", changed);
    return 0;
}

// A POSIX ACL in the kernel's extended-attribute form: a version, then (tag, permissions, id)
// entries in tag order: the owner, one named user, the owning group, the mask, the others.
std::vector<char> AclValue(unsigned user, std::uint16_t ownerBits, std::uint16_t groupBits, std::uint16_t otherBits) {
    // The fields take 2 + 2 + 4 bytes without padding, so the array can be copied as it lies in
    // memory: 4 bytes of version and 5 * 8 of entries make 44.
    struct Entry {
        std::uint16_t Tag;
        std::uint16_t Permissions;
        std::uint32_t Id;
    };
    constexpr std::uint32_t kVersion = 2;
    // Marks the entries that name no particular user.
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    // The mask caps what the named user and the owning group may do, so it is the group's bits
    // with read added. Otherwise the named user's read permission could be masked out.
    const std::array<Entry, 5> entries{{{0x01, ownerBits, kNoId},
                                        {0x02, 4, user},
                                        {0x04, groupBits, kNoId},
                                        {0x10, static_cast<std::uint16_t>(groupBits | 4), kNoId},
                                        {0x20, otherBits, kNoId}}};
    std::vector<char> value(sizeof kVersion + sizeof entries);
    std::memcpy(value.data(), &kVersion, sizeof kVersion);
    std::memcpy(value.data() + sizeof kVersion, entries.data(), sizeof entries);
    return value;
}

int Adorn(const std::string& root) {
    // Apart from the named user, these match modes 644 for files and 755 for folders.
    const std::vector<char> fileAcl = AclValue(1234, 6, 4, 4);
    const std::vector<char> folderAcl = AclValue(1234, 7, 5, 5);
    long adorned = 0;
    // The iterator yields what lies below root but not root itself, which therefore stays
    // unadorned and uncounted.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        const bool folder = entry.is_directory();
        // The running number gives each entry a different value: note 0, note 1 and so on.
        const std::string note = fmt::format("note {}", adorned);
        const std::vector<char>& acl = folder ? folderAcl : fileAcl;
        // The default ACL is set on folders only, because a file cannot carry one. The first
        // refusal, such as from a file system without ACLs, ends the run and leaves earlier
        // entries adorned.
        if (::setxattr(path.c_str(), "user.note", note.data(), note.size(), 0) != 0 ||
            ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
            (folder && ::setxattr(path.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)) {
            std::perror(path.c_str());
            return 1;
        }
        ++adorned;
    }
    std::printf("%ld\n", adorned);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out, so the sizes tested below count the mode word and its values:
    // make has 1 + 7 = 8.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 8 && arguments[0] == "make")
        return Make(arguments[1], std::atol(arguments[2].c_str()), std::atol(arguments[3].c_str()),
                    std::atol(arguments[4].c_str()), std::atol(arguments[5].c_str()), std::atol(arguments[6].c_str()),
                    std::strtoull(arguments[7].c_str(), nullptr, 10));
    if (arguments.size() == 4 && arguments[0] == "change")
        return Change(arguments[1], std::atol(arguments[2].c_str()), std::strtoull(arguments[3].c_str(), nullptr, 10));
    if (arguments.size() == 2 && arguments[0] == "adorn") return Adorn(arguments[1]);
    std::fputs(
        "usage: bench_sync make ROOT SMALL_COUNT SMALL_MIN SMALL_MAX LARGE_COUNT LARGE_SIZE SEED\n"
        "       bench_sync change ROOT PER_MILLE SEED\n"
        "       bench_sync adorn ROOT\n",
        stderr);
    return 2;
}
