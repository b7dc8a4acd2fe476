// Looking at entries without following links: existence, size and date texts.
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "sync/file_operations.h"

namespace vantro {

namespace {

EntryKind KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Special;
}

}  // namespace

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
    const EntryInfo info = EntryInfoFromStatus(status);
    if (namesFolder && info.Kind != EntryKind::Folder) return EntryInfo{};
    return info;
}

EntryInfo EntryInfoFromStatus(const struct stat& status) {
    EntryInfo info;
    info.Kind = KindOf(status.st_mode);
    info.Size = static_cast<std::int64_t>(status.st_size);
    info.ModificationTime = status.st_mtim;
    info.AccessTime = status.st_atim;
    info.Mode = status.st_mode;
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

std::string FormatLocalDate(std::time_t utcSeconds, int offsetMinutes) {
    std::tm local{};
    if (::localtime_r(&utcSeconds, &local) == nullptr) return {};
    if (offsetMinutes != 0) {
        // The offset is a span added to the local wall-clock time (carrying into hours, days, months),
        // so calendar arithmetic in UTC does it without a second time-zone conversion.
        std::tm wall = local;
        const std::time_t shifted = ::timegm(&wall) + static_cast<std::time_t>(offsetMinutes) * 60;
        if (::gmtime_r(&shifted, &local) == nullptr) return {};
    }
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

std::string LocalDateText(const std::string& path, int offsetMinutes) {
    if (!path.empty() && path.back() == '/') return {};
    const Result<EntryInfo> info = LookAt(path);
    if (!info.Ok() || info->Kind == EntryKind::Missing) return {};
    return FormatLocalDate(info->ModificationTime.tv_sec, offsetMinutes);
}

}  // namespace vantro
