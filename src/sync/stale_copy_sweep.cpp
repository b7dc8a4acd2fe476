#include "sync/stale_copy_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_set>

#include "sync/temporary_copy_name.h"

namespace vantro {

namespace {

struct SweptFolders {
    std::mutex Guard;
    std::unordered_set<std::string> Folders;
};

SweptFolders& Swept() {
    static SweptFolders swept;
    return swept;
}

// True only when the process is certainly gone: EPERM means it lives under another user.
bool ProcessIsGone(pid_t process) {
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

bool IsFileOrLink(int folder, const dirent& entry) {
    if (entry.d_type == DT_REG || entry.d_type == DT_LNK) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat status {};
    if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

// False when the folder could not be read, so a later copy tries again.
bool Sweep(const std::string& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    DIR* listing = ::fdopendir(descriptor);
    if (listing == nullptr) {
        ::close(descriptor);
        return false;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> owner = OwnerOfTemporaryCopy(entry->d_name);
        if (!owner || *owner == self || !ProcessIsGone(*owner)) continue;
        if (IsFileOrLink(descriptor, *entry)) ::unlinkat(descriptor, entry->d_name, 0);
    }
    ::closedir(listing);
    return true;
}

}  // namespace

void SweepStaleCopiesOnce(std::string_view folder) {
    std::string key(folder);
    {
        SweptFolders& swept = Swept();
        const std::lock_guard lock(swept.Guard);
        if (!swept.Folders.insert(key).second) return;
    }
    if (Sweep(key)) return;
    SweptFolders& swept = Swept();
    const std::lock_guard lock(swept.Guard);
    swept.Folders.erase(key);
}

}  // namespace vantro
