#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "fs/program_paths.h"

namespace vantro::fs {

Status RenameFile(const std::string& oldPath, const std::string& newPath) {
    // Never replace what is already at the new name (the runtime rename of the original platform
    // fails there too): an archived log must not overwrite an earlier one.
    if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastOsError("rename", oldPath);
    // File systems without RENAME_NOREPLACE: look first, then rename.
    struct stat status {};
    if (::lstat(newPath.c_str(), &status) == 0) return OsError{EEXIST, "rename", newPath};
    if (::rename(oldPath.c_str(), newPath.c_str()) != 0) return LastOsError("rename", oldPath);
    return {};
}

}  // namespace vantro::fs
