/*
 * Splits a path into folder and name, opens the folder only when it differs from the last one, and
 * asks for the name relative to that descriptor. The outcome of the open, descriptor or errno, is
 * kept with the folder's path, so later entries of the same folder reuse it until another folder
 * or Forget replaces it. Root and path are joined without a separator, so a root that is not empty
 * has to bring its own "/".
 */
#include "engine/root_entry_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vantro {

RootEntryLookup::RootEntryLookup(std::string root) : root_(std::move(root)) {}

RootEntryLookup::~RootEntryLookup() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void RootEntryLookup::Forget() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    haveFolder_ = false;
    folderError_ = 0;
}

void RootEntryLookup::OpenFolder(std::string_view folder) {
    if (descriptor_ >= 0) ::close(descriptor_);
    folder_.assign(folder);
    haveFolder_ = true;
    // O_PATH needs no read permission on the folder, just as lstat of a path inside it does not; the
    // folder's own search permission is checked by each fstatat, as lstat would check it.
    const std::string path = root_ + folder_;
    descriptor_ = ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    folderError_ = descriptor_ < 0 ? errno : 0;
}

Result<EntryInfo> RootEntryLookup::Look(std::string_view relativePath) {
    const std::size_t slash = relativePath.rfind('/');
    // "a/b/c" gives the folder "a/b/" and the name "c"; "c" alone gives the empty folder, which is
    // the root.
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : relativePath.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1);
    // The root itself has no name to ask for inside a folder, so it is looked at by its whole
    // path.
    if (name.empty()) return LookAt(root_ + std::string(relativePath));

    if (!haveFolder_ || folder != folder_) OpenFolder(folder);
    if (folderError_ != 0) {
        // Nothing can stand in an absent folder, so this is an answer and not an error.
        if (IsAbsenceError(folderError_)) return EntryInfo{};
        return OsError{folderError_, "lstat", root_ + std::string(relativePath)};
    }
    // fstatat needs a terminated string, which a view need not be; the member's buffer is reused
    // from look to look.
    name_.assign(name);
    struct stat status {};
    if (::fstatat(descriptor_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (IsAbsenceError(errno)) return EntryInfo{};
        return LastOsError("lstat", root_ + std::string(relativePath));
    }
    return EntryInfoFromStatus(status);
}

}  // namespace vantro
