/*
 * Creates files and links with fixed modes and times, and reads a whole tree back into a map that
 * tests can compare with ==. Links are handled as themselves throughout: their own times are set,
 * and their target text is what gets recorded. Two trees match when their maps hold the same
 * relative paths with equal entries, so both roots must be passed in the same form, with or
 * without a trailing slash.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

// Building and reading real trees for the run tests, straight on the system calls.
namespace vantro::synctest {

inline void SetModificationTime(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The time is set last because writing the content would move it again. The chmod makes the mode
// exact whatever the umask, and the uneven nanoseconds expose a copy that rounds: whole
// microseconds would leave 123456000.
inline std::string WriteFileAt(const testing::TempFolder& root, const std::string& relative, const std::string& content,
                               std::time_t seconds, unsigned mode = 0644) {
    const std::string path = root.WriteFile(relative, content);
    ::chmod(path.c_str(), mode);
    SetModificationTime(path, seconds, 123456789);
    return path;
}

inline std::string MakeLink(const testing::TempFolder& root, const std::string& relative, const std::string& target) {
    const std::string path = root / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ::symlink(target.c_str(), path.c_str());
    SetModificationTime(path, 1400000000, 987654321);
    return path;
}

// lstat looks at the link itself, so a link with a missing target still counts as present.
inline bool PathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

inline std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One entry as a mirror must reproduce it.
struct EntrySnapshot {
    char Kind = '?';  // 'f' file, 'l' link, 'd' folder
    unsigned Mode = 0;
    long long Size = 0;
    long long Seconds = 0;
    long Nanoseconds = 0;
    std::string Data;  // content, or the link's target

    // Compares each field, so one added later joins the comparison by itself.
    bool operator==(const EntrySnapshot&) const = default;
};

inline void PrintTo(const EntrySnapshot& entry, std::ostream* out) {
    *out << entry.Kind << " mode " << std::oct << entry.Mode << std::dec << " size " << entry.Size << " time "
         << entry.Seconds << "." << entry.Nanoseconds << " data " << ::testing::PrintToString(entry.Data);
}

enum class FolderTimes { Ignore, Compare };

// Every entry below root, by relative path (folders end with "/"). Folder times change whenever an
// entry is added, so they are left out unless asked for.
inline std::map<std::string, EntrySnapshot> Snapshot(const std::string& root,
                                                     FolderTimes folderTimes = FolderTimes::Ignore) {
    namespace fs = std::filesystem;
    std::map<std::string, EntrySnapshot> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        // Root "/t/a/" turns "/t/a/b/c" into "b/c", while root "/t/a" gives "/b/c".
        std::string relative = path.substr(root.size());
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) continue;
        EntrySnapshot entry;
        // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
        entry.Mode = status.st_mode & 07777;
        if (S_ISLNK(status.st_mode)) {
            entry.Kind = 'l';
            entry.Data = fs::read_symlink(path).string();
        } else if (S_ISDIR(status.st_mode)) {
            // Size stays 0 for folders and links, since a folder's size depends on the file
            // system.
            entry.Kind = 'd';
            relative += '/';
        } else {
            entry.Kind = 'f';
            entry.Size = status.st_size;
            entry.Data = Contents(path);
        }
        // Ignored folder times stay 0 on both sides and so compare equal.
        if (entry.Kind != 'd' || folderTimes == FolderTimes::Compare) {
            entry.Seconds = status.st_mtim.tv_sec;
            entry.Nanoseconds = status.st_mtim.tv_nsec;
        }
        entries[relative] = entry;
    }
    return entries;
}

}  // namespace vantro::synctest
