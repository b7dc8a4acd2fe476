/*
 * Builds three sibling trees whose names, sizes, contents and times follow from the counts alone,
 * so that repeated runs compare the same data. MakeBenchTrees has MakeTree build one tree at a
 * time, with FolderOf choosing each path and WriteFile filling and dating each file. The base
 * folder must exist and the three trees must not, because a root that cannot be created counts as
 * a failure. The first failure ends the work and leaves what was already written.
 */
#include "bench_trees.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace {

constexpr std::time_t kStamp = 1'560'592'800;  // a fixed time in 2019

bool WriteFile(const std::string& path, std::size_t length, std::string_view tail, std::time_t stamp) {
    const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return false;
    std::string content(length, 'x');
    content += tail;
    const bool written = ::write(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    // Set after the write, which would otherwise move the modification time to now.
    const bool timed = ::futimens(descriptor, times) == 0;
    // close comes first in the chain so that the descriptor is released even when the write
    // failed.
    return ::close(descriptor) == 0 && written && timed;
}

// Two levels, 50 groups of folders, like a real project tree.
std::string FolderOf(const std::string& root, int folder) {
    return fmt::format("{}/group{:02}/folder{:05}", root, folder % 50, folder);
}

bool MakeTree(const std::string& root, int files, int folders, bool changed, int& changedCount) {
    if (::mkdir(root.c_str(), 0755) != 0) return false;
    // Whole division drops the remainder: 1050 files in 100 folders gives 10 each, 1000 in all.
    const int perFolder = files / folders;
    for (int folder = 0; folder < folders; ++folder) {
        const std::string path = FolderOf(root, folder);
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
        if (::mkdir(path.c_str(), 0755) != 0) return false;
        for (int file = 0; file < perFolder; ++file) {
            const bool change = changed && file % 100 == 0;
            if (change) ++changedCount;
            if (!WriteFile(fmt::format("{}/file{:04}.dat", path, file), 64 + file % 200, change ? "changed" : "",
                           change ? kStamp + 3600 : kStamp))
                return false;
        }
    }
    return true;
}

}  // namespace

int MakeBenchTrees(const std::string& base, int files, int folders) {
    int changedCount = 0;
    int ignored = 0;
    if (!MakeTree(base + "/src", files, folders, false, ignored) ||
        !MakeTree(base + "/dst", files, folders, false, ignored) ||
        !MakeTree(base + "/changed", files, folders, true, changedCount))
        return -1;
    return changedCount;
}
