// Creating and removing the chains of folders above an entry.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fs/program_paths.h"

namespace vantro::fs {

namespace {

// Positions of the "/" that end a folder name: not the root at position 0, and only the first of a
// run of "//", whose later ones name the same folder again.
std::vector<std::size_t> FolderBoundaries(const std::string& path) {
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/' && path[i - 1] != '/') boundaries.push_back(i);
    return boundaries;
}

bool MakeFolder(const std::string& path, std::size_t length) {
    return ::mkdir(path.substr(0, length).c_str(), 0777) == 0 || errno == EEXIST;
}

// True if the folder named by the first length characters, with its "/", begins keep.
bool IsKept(const std::string& path, std::size_t length, const std::string& keep) {
    return keep.size() > length && keep[length] == '/' && keep.compare(0, length, path, 0, length) == 0;
}

}  // namespace

void CreateFolderPath(const std::string& path) {
    const std::vector<std::size_t> boundaries = FolderBoundaries(path);
    // Mostly the chain exists or lacks only its last folders: climb until a mkdir does not fail for a
    // missing parent, then create downwards. The folders made are those of a walk from the top.
    std::size_t level = boundaries.size();
    while (level > 0) {
        if (MakeFolder(path, boundaries[level - 1]) || errno != ENOENT) break;
        --level;
    }
    for (std::size_t next = level; next < boundaries.size(); ++next)
        static_cast<void>(MakeFolder(path, boundaries[next]));
}

Status RemoveFolders(const std::string& path, FolderScope scope, std::string_view keepAtOrAbove) {
    std::string keep(keepAtOrAbove);
    if (!keep.empty() && keep.back() != '/') keep += '/';
    Status result;
    const std::vector<std::size_t> boundaries = FolderBoundaries(path);
    for (auto boundary = boundaries.rbegin(); boundary != boundaries.rend(); ++boundary) {
        // Everything from here up is the kept folder or above it.
        if (IsKept(path, *boundary, keep)) break;
        const std::string folder = path.substr(0, *boundary);
        if (::rmdir(folder.c_str()) != 0 && result.Ok()) result = LastOsError("rmdir", folder);
        if (scope == FolderScope::DeepestOnly) break;
    }
    return result;
}

}  // namespace vantro::fs
