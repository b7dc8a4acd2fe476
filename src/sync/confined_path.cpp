// Keeping every operation of a run inside its root, whatever stands in the tree.
#include "sync/confined_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace vantro {

namespace {

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t end = path.find('/');
        const std::string_view part = path.substr(0, end);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return parts;
}

// The folders the operation passes through, joined again without empty components.
std::string FoldersOnTheWay(std::string_view relativePath, WalkEnd end) {
    std::vector<std::string_view> parts = Components(relativePath);
    if (end == WalkEnd::BeforeLastComponent && !parts.empty()) parts.pop_back();
    std::string folders;
    for (const std::string_view part : parts) {
        if (!folders.empty()) folders += '/';
        folders += part;
    }
    return folders;
}

// Resolves the whole chain in one call, refusing every link on it. ENOSYS (or a filter's EPERM) on
// kernels without openat2 sends the caller to the component walk.
int OpenWithoutLinks(int root, const std::string& folders) {
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, root, folders.c_str(), &how, sizeof how));
}

bool NoOpenat2(int error) {
    return error == ENOSYS || error == EPERM || error == E2BIG;
}

// Why openat refused a component: a link (ELOOP), something that is no folder (ENOTDIR), or it is
// missing. O_NOFOLLOW with O_DIRECTORY gives ENOTDIR for a link on some kernels, so look again.
int ClassifyRefusal(int folder, const std::string& name, int openError) {
    if (openError != ENOTDIR && openError != ELOOP) return openError;
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) return ELOOP;
    return openError;
}

}  // namespace

bool RelativePathStaysInside(std::string_view relativePath) {
    if (relativePath.starts_with('/')) return false;
    if (relativePath.find('\0') != std::string_view::npos) return false;
    for (const std::string_view part : Components(relativePath)) {
        if (part == "." || part == "..") return false;
    }
    return true;
}

ConfinedRoot::ConfinedRoot(std::string root) : root_(std::move(root)) {}

ConfinedRoot::~ConfinedRoot() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

Status ConfinedRoot::Check(std::string_view relativePath, WalkEnd end) {
    if (!RelativePathStaysInside(relativePath)) return OsError{EINVAL, "confine", root_ + std::string(relativePath)};
    const std::string folders = FoldersOnTheWay(relativePath, end);
    if (folders.empty()) return Status::Success();
    if (descriptor_ < 0) {
        descriptor_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor_ < 0) {
            // No root yet: everything below it is created afresh.
            if (errno == ENOENT) return Status::Success();
            return LastOsError("open", root_);
        }
    }
    const int opened = OpenWithoutLinks(descriptor_, folders);
    if (opened >= 0) {
        ::close(opened);
        return Status::Success();
    }
    const int error = errno;
    // A missing folder ends the chain before any link could follow it.
    if (error == ENOENT) return Status::Success();
    if (NoOpenat2(error)) return Walk(folders);
    if (error == ENOTDIR || error == ELOOP) return Walk(folders);  // which component, and what it is
    return OsError{error, "openat2", root_ + folders};
}

// One component at a time with O_NOFOLLOW: the way without openat2, and the way to tell a link from a
// file once openat2 has refused.
Status ConfinedRoot::Walk(const std::string& folders) const {
    int folder = ::dup(descriptor_);
    if (folder < 0) return LastOsError("dup", root_);
    std::string reached = root_;
    for (const std::string_view part : Components(folders)) {
        const std::string name(part);
        reached += name;
        reached += '/';
        const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            const int refusal = ClassifyRefusal(folder, name, error);
            ::close(folder);
            if (error == ENOENT) return Status::Success();
            return OsError{refusal, "openat", reached};
        }
        ::close(folder);
        folder = next;
    }
    ::close(folder);
    return Status::Success();
}

Status CheckConfinedPath(const std::string& root, std::string_view relativePath, WalkEnd end) {
    ConfinedRoot confined(root);
    return confined.Check(relativePath, end);
}

}  // namespace vantro
