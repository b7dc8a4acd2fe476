// Looking at entries without following links: existence, size and date texts.
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "fs/local_date.h"
#include "fs/posix/status_conversion.h"
#include "fs/program_paths.h"

namespace vantro::fs {

namespace {}  // namespace

Result<EntryInfo> LookAt(const std::string& path) {
    // lstat follows a final link when the path ends with "/"; look at the entry itself instead, and
    // let such a path name only a real folder.
    std::string_view entry = path;
    while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
    const bool namesFolder = entry.size() != path.size();
    struct stat status {};
    if (::lstat(std::string(entry).c_str(), &status) != 0) {
        if (IsAbsenceError(errno)) return EntryInfo{};
        return LastOsError("lstat", path);
    }
    const EntryInfo info = fs::posix::EntryInfoFromStatus(status);
    if (namesFolder && info.Kind != EntryKind::Folder) return EntryInfo{};
    return info;
}

bool FileExists(const std::string& path) {
    const Result<EntryInfo> info = LookAt(path);
    return info.Ok() && info->Kind != EntryKind::Missing && info->Kind != EntryKind::Folder;
}

bool FolderExists(const std::string& path) {
    const Result<EntryInfo> info = LookAt(path);
    return info.Ok() && info->Kind == EntryKind::Folder;
}

Result<std::int64_t> FileSizeOf(const std::string& path) {
    // A folder row's path ends with "/" and names no file, as the listing of that exact path finds nothing.
    if (!path.empty() && path.back() == '/') return OsError{ENOENT, "lstat", path};
    Result<EntryInfo> info = LookAt(path);
    if (!info.Ok()) return info.Error();
    if (info->Kind == EntryKind::Missing) return OsError{ENOENT, "lstat", path};
    return info->Size;
}

std::string LocalDateText(const std::string& path, int offsetMinutes) {
    if (!path.empty() && path.back() == '/') return {};
    const Result<EntryInfo> info = LookAt(path);
    if (!info.Ok() || info->Kind == EntryKind::Missing) return {};
    return FormatLocalDate(info->ModificationSeconds(), offsetMinutes);
}

}  // namespace vantro::fs
