// Keeping every operation of a run inside its root, whatever stands in the tree.
#include "sync/confined_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int descriptor) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = descriptor;
    }
    [[nodiscard]] int Get() const { return descriptor_; }

private:
    int descriptor_;
};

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

Status CheckConfinedPath(const std::string& root, std::string_view relativePath, WalkEnd end) {
    const std::string full = root + std::string(relativePath);
    if (!RelativePathStaysInside(relativePath)) return OsError{EINVAL, "confine", full};
    std::vector<std::string_view> parts = Components(relativePath);
    if (end == WalkEnd::BeforeLastComponent && !parts.empty()) parts.pop_back();
    if (parts.empty()) return Status::Success();

    // The root is the user's choice and may itself be reached through a link; below it nothing is.
    Descriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        if (errno == ENOENT) return Status::Success();
        return LastOsError("open", root);
    }
    std::string reached = root;
    for (const std::string_view part : parts) {
        const std::string name(part);
        reached += name;
        reached += '/';
        const int next = ::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            if (error == ENOENT) return Status::Success();  // created afresh from here on
            return OsError{ClassifyRefusal(folder.Get(), name, error), "openat", reached};
        }
        folder.Reset(next);
    }
    return Status::Success();
}

}  // namespace vantro
