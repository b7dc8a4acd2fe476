#include "sync/removal_check.h"

#include <sys/stat.h>

#include <cerrno>

namespace vantro {

Status PrepareRemoval(const std::string& path, WriteProtection protection, std::string_view operation) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return LastOsError("lstat", path);
    if (S_ISDIR(status.st_mode)) return OsError{EISDIR, operation, path};
    if (S_ISLNK(status.st_mode) || (status.st_mode & S_IWUSR) != 0) return {};
    if (protection == WriteProtection::Respect) return OsError{EACCES, operation, path};
    MakeWritable(path);
    return {};
}

}  // namespace vantro
