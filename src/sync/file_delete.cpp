// Deleting files: directly, or as the shell would, respecting write protection.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sync/file_operations.h"
#include "sync/removal_check.h"

namespace vantro {

Status DeleteFileDirect(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return LastOsError("unlink", path);
    return {};
}

Status ShellDeleteFile(const std::string& path, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(path, protection, "unlink"); !prepared) return prepared;
    return DeleteFileDirect(path);
}

void MakeWritable(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode) || (status.st_mode & S_IWUSR) != 0) return;
    // AT_SYMLINK_NOFOLLOW: should the entry have become a link meanwhile, the call fails rather
    // than change what the link points to.
    static_cast<void>(::fchmodat(AT_FDCWD, path.c_str(), (status.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW));
}

}  // namespace vantro
