#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Small look-ups for the file-operation tests, straight on the system calls so they do not depend
// on the code under test.
namespace vantro::testing {

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline struct stat StatOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) status.st_mode = 0;
    return status;
}

inline bool IsLink(const std::string& path) {
    return S_ISLNK(StatOf(path).st_mode);
}
inline bool Exists(const std::string& path) {
    return StatOf(path).st_mode != 0;
}

inline std::string LinkTarget(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

inline bool SetTimes(const std::string& path, struct timespec access, struct timespec modification) {
    const struct timespec times[2] = {access, modification};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline bool SameTime(struct timespec left, struct timespec right) {
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

// The id of a process that has just ended and been reaped: as good as any id of a killed run.
inline pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Runs work in a forked child and returns its result (the child's exit code), or -1 if it did not
// exit normally. Keeps per-process state of libraries (cached folders, limits) out of the test
// process.
inline int InChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(work());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace vantro::testing
