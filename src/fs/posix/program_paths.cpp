/*
 * Answers questions about paths given as text and creates folders along them, handing each path to
 * the system afresh. Looking and opening follow links to what they point to, while ReadLinkAt
 * reads the link itself. No state is kept between calls, so an answer may be out of date by the
 * time a caller acts on it.
 */
#include "fs/program_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "fs/posix/status_conversion.h"

namespace vantro::fs {

bool IsExistingFile(const std::string& path) {
    struct stat status {};
    // Any failure of stat reads as "no", a folder above that may not be searched included.
    // Whatever is no folder counts as a file, a FIFO or device too.
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool IsExistingFolder(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void MakeOneFolder(const std::string& path) {
    (void)::mkdir(path.c_str(), 0777);
}

void CreateFolderChain(const std::string& path) {
    // Running to at == path.size() makes the last level without a closing "/". For "/a//b" the
    // levels are "/a", "/a/" (skipped below) and "/a//b".
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string level = path.substr(0, at);
        if (!level.empty() && level.back() != '/') (void)::mkdir(level.c_str(), 0777);
    }
}

Status MakeFolderChain(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string level = path.substr(0, at);
        if (level.empty() || level.back() == '/') continue;
        // EEXIST lets a chain that is partly there carry on to its lower levels. An empty path
        // never enters the loop and succeeds.
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return LastOsError("mkdir", level);
    }
    return Status::Success();
}

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    std::string folder(buffer.data());
    // "/home" becomes "/home/", but the root stays "/", so a name can be appended directly.
    if (!folder.ends_with('/')) folder += '/';
    return folder;
}

Result<EntryInfo> LookAtFollowingLinks(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // Absence is an answer, not an error: callers get a default EntryInfo and can tell it from
        // a path that could not be looked at.
        if (IsAbsenceError(errno)) return EntryInfo{};
        return LastOsError("stat", path);
    }
    return fs::posix::EntryInfoFromStatus(status);
}

Result<std::string> ResolvedPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result itself, which is why it is freed after
    // the copy.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return LastOsError("realpath", path);
    std::string text(resolved);
    std::free(resolved);
    return text;
}

Result<std::string> ReadLinkAt(const std::string& path) {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return LastOsError("readlink", path);
        // Only a length below the buffer's size proves the text whole: 4095 is accepted, 4096 is
        // read again with 8192.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

Result<bool> OpensAsFolder(const std::string& path) {
    // O_NONBLOCK so that a FIFO under the name cannot hang the open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return LastOsError("open", path);
    struct stat status {};
    // The open descriptor is asked, not the path again, so the answer is about what was opened. A
    // failed fstat gives false.
    const bool folder = ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(descriptor);
    return folder;
}

}  // namespace vantro::fs
