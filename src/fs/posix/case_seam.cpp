// The case-folding test seam.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "fs/case_seam.h"
#include "fs/name_case.h"
#include "fs/posix/case_seam_lookup.h"

namespace vantro::fs {

namespace {

// Lets lookups leave without the lock while no folder is chosen; seamFolder itself is only touched
// under seamMutex.
std::atomic<bool> seamSet{false};
std::mutex seamMutex;
EntryIdentity seamFolder;

}  // namespace

void SetCaseFoldingFolder(std::optional<EntryIdentity> folder) {
    const std::lock_guard lock(seamMutex);
    seamFolder = folder.value_or(EntryIdentity{});
    seamSet.store(folder.has_value());
}

namespace posix {

std::optional<std::string> FoldedNameIn(int folder, std::string_view name) {
    if (!seamSet.load(std::memory_order_relaxed)) return std::nullopt;
    struct stat status {};
    if (::fstat(folder, &status) != 0) return std::nullopt;
    {
        const std::lock_guard lock(seamMutex);
        // Asked again under the lock, since the choice may have changed after the first look.
        // Device and inode identify the folder, whatever path or descriptor led to it.
        if (!seamSet.load() || seamFolder != EntryIdentity{static_cast<std::uint64_t>(status.st_dev),
                                                           static_cast<std::uint64_t>(status.st_ino)})
            return std::nullopt;
    }
    // A fresh opening has its own read position and can be closed with the listing, leaving the
    // caller's descriptor as it was.
    const int descriptor = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    DIR* listing = ::fdopendir(descriptor);
    // fdopendir takes over the descriptor only when it succeeds.
    if (listing == nullptr) {
        ::close(descriptor);
        return std::nullopt;
    }
    std::optional<std::string> found;
    const std::string wanted = FoldCase(name);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // An entry spelled exactly like name matches too; the first match in listing order wins.
        if (FoldCase(entry->d_name) == wanted) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

}  // namespace posix

}  // namespace vantro::fs
