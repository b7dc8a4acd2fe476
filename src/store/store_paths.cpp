/*
 * Thin wrappers over stat, mkdir and getcwd. A failed system call comes back as false, as an empty
 * string or not at all, so a caller learns that something did not work but not why.
 */
#include "store/store_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace vantro {

bool IsExistingFile(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool IsExistingFolder(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void CreateFolderChain(const std::string& path) {
    // Starting at 1 steps over a root slash: "/a/b" is cut at 2 and 4, which makes "/a" and then
    // "/a/b".
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string level = path.substr(0, at);
        // After a doubled or trailing slash the level ends in "/" and was already made one cut
        // earlier.
        if (!level.empty() && level.back() != '/') (void)::mkdir(level.c_str(), 0777);
    }
}

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    std::string folder(buffer.data());
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}

}  // namespace vantro
