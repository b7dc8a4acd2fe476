#pragma once

// Tools for the tree-safety tests of vantro-cli: a snapshot of a folder that notices any change, a
// thread that swaps a folder with a link while the program runs, and descriptor-relative helpers for
// trees too deep for a path.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace vantro::testing {

// CI runs as root, where every skip reason below is a broken machine, not a missing permission.
inline bool SkipMustFail() {
    return std::getenv("CI") != nullptr && ::geteuid() == 0;
}

#define VANTRO_SKIP_BECAUSE(reason)                                                                   \
    do {                                                                                              \
        if (::vantro::testing::SkipMustFail()) FAIL() << "cannot run under CI as root: " << (reason); \
        GTEST_SKIP() << (reason);                                                                     \
    } while (false)

// Skips (fails under CI as root) unless this process may mount in a private mount namespace made by
// unshare (the program's path; "" when it is not installed), so that the mounts go with the run.
#define VANTRO_SKIP_UNLESS_PRIVATE_MOUNTS(unshare)                                                \
    do {                                                                                          \
        if (::geteuid() != 0) VANTRO_SKIP_BECAUSE("mounting needs root");                         \
        if ((unshare).empty()) VANTRO_SKIP_BECAUSE("unshare is not installed");                   \
        if (std::system(((unshare) + " -m --propagation private true 2>/dev/null").c_str()) != 0) \
            VANTRO_SKIP_BECAUSE("no permission for a private mount namespace");                   \
    } while (false)

// The full path of a program found on PATH, or "" when there is none.
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin:/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Every entry below root (and root itself as "."): kind, permission bits, owner, size, modification
// and change times, and the content or link target. Nothing a stray operation could do to the tree
// goes unseen, short of reading it.
inline std::map<std::string, std::string> SnapshotTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    auto describe = [&](const std::string& path, const std::string& key) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            entries[key] = "unreadable";
            return;
        }
        std::string text = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + ":" +
                           std::to_string(info.st_gid) + " " + std::to_string(info.st_size) + " m" +
                           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " c" +
                           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
        if (S_ISLNK(info.st_mode)) text += " -> " + fs::read_symlink(path).string();
        if (S_ISREG(info.st_mode)) text += " content " + std::to_string(std::hash<std::string>{}(ReadWholeFile(path)));
        entries[key] = text;
    };
    describe(root, ".");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        describe(path, path.substr(root.size()));
    }
    return entries;
}

// The regular files below root (links not followed) whose content is one of contents.
inline std::set<std::string> FilesHoldingAny(const std::string& root, const std::set<std::string>& contents) {
    namespace fs = std::filesystem;
    std::set<std::string> found;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(root, error))) return found;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error) break;
        if (it->is_symlink(error) || !it->is_regular_file(error)) continue;
        if (contents.contains(ReadWholeFile(it->path().string()))) found.insert(it->path().string());
    }
    return found;
}

// Swaps two entries of one filesystem with RENAME_EXCHANGE as fast as it can, from Start() until
// Stop(), and counts the swaps that happened.
class Exchanger {
public:
    Exchanger(std::string first, std::string second) : first_(std::move(first)), second_(std::move(second)) {}
    ~Exchanger() { (void)Stop(); }
    Exchanger(const Exchanger&) = delete;
    Exchanger& operator=(const Exchanger&) = delete;

    void Start() {
        if (thread_.joinable()) return;
        thread_ = std::thread([this] {
            while (!stop_.load(std::memory_order_relaxed))
                if (::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE) == 0)
                    exchanges_.fetch_add(1, std::memory_order_relaxed);
        });
    }
    long Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return exchanges_.load();
    }

private:
    std::string first_;
    std::string second_;
    std::atomic<bool> stop_{false};
    std::atomic<long> exchanges_{0};
    std::thread thread_;
};

// Descriptor-relative steps for trees whose paths are longer than PATH_MAX.
inline int OpenFolderAt(int parent, const std::string& name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

inline bool WriteFileAt(int folder, const std::string& name, const std::string& content) {
    const int file = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(file);
    return written;
}

inline std::optional<std::string> ReadFileAt(int folder, const std::string& name) {
    const int file = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(got));
    ::close(file);
    return content;
}

// Removes parent/name and everything below it without ever building a path.
inline void RemoveTreeAt(int parent, const std::string& name) {
    const int folder = OpenFolderAt(parent, name);
    if (folder < 0) {
        ::unlinkat(parent, name.c_str(), 0);
        return;
    }
    ::fchmod(folder, 0700);
    if (DIR* listing = ::fdopendir(::dup(folder))) {
        std::set<std::string> names;
        while (const dirent* entry = ::readdir(listing))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
        ::closedir(listing);
        for (const std::string& child : names) RemoveTreeAt(folder, child);
    }
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Gives a tree (links themselves, not their targets) to another user.
inline void ChownTree(const std::string& root, uid_t user, gid_t group) {
    namespace fs = std::filesystem;
    (void)::lchown(root.c_str(), user, group);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        (void)::lchown(it->path().c_str(), user, group);
}

}  // namespace vantro::testing
