#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "sync/file_operations.h"

namespace vantro {

Status CopyFileTimes(const std::string& source, const std::string& destination) {
    // A folder row's path ends with "/" and names no file: its times are not carried over.
    if (!source.empty() && source.back() == '/') return OsError{ENOENT, "lstat", source};
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0) return LastOsError("lstat", source);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return LastOsError("utimensat", destination);
    return {};
}

}  // namespace vantro
