// Folders: opening roots and the folders below them, looking at entries, listing, creating and removing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fs/posix/case_seam_lookup.h"
#include "fs/posix/status_conversion.h"
#include "fs/tree_access.h"

namespace vantro::fs {

using posix::Descriptor;
using posix::Failure;
using posix::LastFailure;

namespace {

int FlagsFor(FolderUse use) {
    return (use == FolderUse::List ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC;
}

// The name as a C string; names from listings already end with a NUL, others are copied once.
class CName {
public:
    explicit CName(std::string_view name) {
        if (name.size() < sizeof small_) {
            std::memcpy(small_, name.data(), name.size());
            small_[name.size()] = '\0';
            text_ = small_;
        } else {
            large_.assign(name);
            text_ = large_.c_str();
        }
    }
    [[nodiscard]] const char* Get() const { return text_; }

private:
    char small_[256];
    std::string large_;
    const char* text_ = nullptr;
};

// Why a folder could not be opened by name: a link (ELOOP), something that is no folder (ENOTDIR).
// O_NOFOLLOW with O_DIRECTORY answers ENOTDIR for a link on some kernels, so look again.
int ClassifyRefusal(int parent, const char* name, int openError) {
    if (openError != ENOTDIR && openError != ELOOP) return openError;
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? ENOENT : openError;
    if (S_ISLNK(status.st_mode)) return ELOOP;
    return S_ISDIR(status.st_mode) ? openError : ENOTDIR;
}

std::atomic<ReachedHook> reachedHook{nullptr};
std::atomic<ListedHook> listedHook{nullptr};
std::atomic<FlushHook> flushHook{nullptr};
std::atomic<NameClaimedHook> nameClaimedHook{nullptr};

bool SameEntry(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Where neither RENAME_NOREPLACE nor hard links exist (FAT, also through FUSE), a file takes a new
// name by claiming it first: an empty file made with O_EXCL, which no other writer's create can
// take from us, is then replaced by the rename. What another writer put there meanwhile (content
// written into the claim, an entry of its own renamed onto it) is found before the rename and kept,
// and the rename fails with EEXIST. Left open: such a write in the moment between that last look
// and the rename itself.
Status RenameOverClaim(int fromAt, const char* from, int toAt, const char* to, std::string_view shownPath) {
    const int claim = ::openat(toAt, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) return LastFailure("rename", shownPath);
    if (const NameClaimedHook hook = nameClaimedHook.load(std::memory_order_relaxed)) hook(shownPath);
    struct stat claimed {};
    struct stat named {};
    const bool ours = ::fstat(claim, &claimed) == 0 && ::fstatat(toAt, to, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      SameEntry(claimed, named);
    const bool untouched = ours && claimed.st_size == 0 && named.st_size == 0;
    // Closed before the rename: a FUSE file system would keep a file replaced while open under a
    // hidden name of its own until it is closed.
    ::close(claim);
    if (!untouched) return Failure(EEXIST, "rename", shownPath);
    if (::renameat(fromAt, from, toAt, to) != 0) {
        const int error = errno;
        struct stat still {};
        if (::fstatat(toAt, to, &still, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(still, claimed) && still.st_size == 0)
            static_cast<void>(::unlinkat(toAt, to, 0));
        return Failure(error, "rename", shownPath);
    }
    return {};
}

// The last resort of a rename that must not replace: a folder cannot be claimed by an empty one
// there (such file systems refuse to rename over it), so its new name is looked at, then taken.
// Another writer's entry made in between is replaced: the one window left.
Status LookThenRename(int fromAt, const char* from, int toAt, const char* to, std::string_view shownPath) {
    struct stat standing {};
    if (::fstatat(toAt, to, &standing, AT_SYMLINK_NOFOLLOW) == 0) return Failure(EEXIST, "rename", shownPath);
    if (errno != ENOENT) return LastFailure("rename", shownPath);
    if (::renameat(fromAt, from, toAt, to) != 0) return LastFailure("rename", shownPath);
    return {};
}

}  // namespace

int CloseNativeHandle(std::intptr_t native) {
    return ::close(Descriptor(native));
}

bool IsSingleName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

#define VANTRO_REQUIRE_NAME(name, operation, shownPath) \
    if (!IsSingleName(name)) return Failure(EINVAL, operation, shownPath)

Result<FolderHandle> OpenRoot(const std::string& path, FolderUse use) {
    if (path.empty() || path.find('\0') != std::string::npos) return Failure(ENOENT, "open", path);
    const int descriptor = ::open(path.c_str(), FlagsFor(use));
    if (descriptor < 0) return LastFailure("open", path);
    return FolderHandle(descriptor);
}

Result<FolderHandle> Duplicate(const FolderHandle& folder, std::string_view shownPath) {
    const int descriptor = ::fcntl(Descriptor(folder.Native()), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) return LastFailure("dup", shownPath);
    return FolderHandle(descriptor);
}

Result<FolderHandle> OpenParentFolder(const FolderHandle& folder, std::string_view shownPath) {
    const int descriptor = ::openat(Descriptor(folder.Native()), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return LastFailure("openat", shownPath);
    return FolderHandle(descriptor);
}

Result<FolderHandle> OpenFolder(const FolderHandle& parent, std::string_view name, FolderUse use,
                                std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "openat", shownPath);
    const CName cname(name);
    const int at = Descriptor(parent.Native());
    int descriptor = ::openat(at, cname.Get(), FlagsFor(use) | O_NOFOLLOW);
    if (descriptor < 0 && errno == ENOENT) {
        if (const std::optional<std::string> folded = posix::FoldedNameIn(at, name))
            descriptor = ::openat(at, folded->c_str(), FlagsFor(use) | O_NOFOLLOW);
    }
    if (descriptor < 0) {
        const int error = errno;
        return Failure(ClassifyRefusal(at, cname.Get(), error), "openat", shownPath);
    }
    return FolderHandle(descriptor);
}

Result<EntryInfo> LookAt(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "lstat", shownPath);
    const CName cname(name);
    struct stat status {};
    if (::fstatat(Descriptor(parent.Native()), cname.Get(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            const std::optional<std::string> folded = posix::FoldedNameIn(Descriptor(parent.Native()), name);
            if (folded && ::fstatat(Descriptor(parent.Native()), folded->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
                return posix::EntryInfoFromStatus(status);
            errno = ENOENT;
        }
        if (IsAbsenceError(errno)) return EntryInfo{};
        return LastFailure("lstat", shownPath);
    }
    return posix::EntryInfoFromStatus(status);
}

Result<EntryInfo> LookAtFolder(const FolderHandle& folder, std::string_view shownPath) {
    struct stat status {};
    if (::fstat(Descriptor(folder.Native()), &status) != 0) return LastFailure("fstat", shownPath);
    return posix::EntryInfoFromStatus(status);
}

namespace {

EntryKind ListedKind(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return EntryKind::Folder;
        case DT_REG:
            return EntryKind::File;
        case DT_LNK:
            return EntryKind::Link;
        case DT_UNKNOWN:
            return EntryKind::Missing;
        default:
            return EntryKind::Special;
    }
}

SpecialKind ListedSpecialKind(unsigned char type) {
    switch (type) {
        case DT_FIFO:
            return SpecialKind::Pipe;
        case DT_SOCK:
            return SpecialKind::Socket;
        case DT_CHR:
            return SpecialKind::CharacterDevice;
        case DT_BLK:
            return SpecialKind::BlockDevice;
        case DT_DIR:
        case DT_REG:
        case DT_LNK:
        case DT_UNKNOWN:
            return SpecialKind::None;
        default:
            return SpecialKind::Other;
    }
}

}  // namespace

Status ListFolder(const FolderHandle& folder, const ListingVisitor& visit, std::string_view shownPath) {
    // The listing gets a descriptor of its own, so the folder's stays usable for looks meanwhile.
    const int descriptor = ::openat(Descriptor(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return LastFailure("opendir", shownPath);
    DIR* listing = ::fdopendir(descriptor);
    if (listing == nullptr) {
        const int error = errno;
        ::close(descriptor);
        return Failure(error, "opendir", shownPath);
    }
    Status result;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0) result = LastFailure("readdir", shownPath);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        visit(ListedEntry{name, std::strlen(name), ListedKind(entry->d_type), ListedSpecialKind(entry->d_type)});
    }
    ::closedir(listing);
    if (const ListedHook hook = listedHook.load(std::memory_order_relaxed)) hook(shownPath);
    return result;
}

Status CreateFolder(const FolderHandle& parent, std::string_view name, unsigned permissions,
                    std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "mkdir", shownPath);
    const CName cname(name);
    if (::mkdirat(Descriptor(parent.Native()), cname.Get(), static_cast<mode_t>(permissions)) != 0)
        return LastFailure("mkdir", shownPath);
    return {};
}

Status RemoveFile(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "unlink", shownPath);
    const CName cname(name);
    if (::unlinkat(Descriptor(parent.Native()), cname.Get(), 0) != 0) return LastFailure("unlink", shownPath);
    return {};
}

Status RemoveFolder(const FolderHandle& parent, std::string_view name, std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "rmdir", shownPath);
    const CName cname(name);
    if (::unlinkat(Descriptor(parent.Native()), cname.Get(), AT_REMOVEDIR) != 0) return LastFailure("rmdir", shownPath);
    return {};
}

Status Rename(const FolderHandle& fromParent, std::string_view fromName, const FolderHandle& toParent,
              std::string_view toName, RenameRule rule, std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(fromName, "rename", shownPath);
    VANTRO_REQUIRE_NAME(toName, "rename", shownPath);
    const CName from(fromName);
    const CName to(toName);
    const int fromAt = Descriptor(fromParent.Native());
    const int toAt = Descriptor(toParent.Native());
    if (rule == RenameRule::Replace) {
        if (::renameat(fromAt, from.Get(), toAt, to.Get()) != 0) return LastFailure("rename", shownPath);
        return {};
    }
    if (::renameat2(fromAt, from.Get(), toAt, to.Get(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastFailure("rename", shownPath);
    // File systems without RENAME_NOREPLACE: a hard link never replaces, then the old name goes.
    if (::linkat(fromAt, from.Get(), toAt, to.Get(), 0) == 0) {
        if (::unlinkat(fromAt, from.Get(), 0) != 0) return LastFailure("rename", shownPath);
        return {};
    }
    if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK))
        return LastFailure("rename", shownPath);
    // Nor hard links (FAT, and folders everywhere).
    struct stat moving {};
    if (::fstatat(fromAt, from.Get(), &moving, AT_SYMLINK_NOFOLLOW) != 0) return LastFailure("rename", shownPath);
    if (S_ISDIR(moving.st_mode)) return LookThenRename(fromAt, from.Get(), toAt, to.Get(), shownPath);
    return RenameOverClaim(fromAt, from.Get(), toAt, to.Get(), shownPath);
}

Status SetEntryTimes(const FolderHandle& parent, std::string_view name, FileTime access, FileTime modification,
                     std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "utimensat", shownPath);
    const CName cname(name);
    const struct timespec times[2] = {posix::TimeSpec(access), posix::TimeSpec(modification)};
    if (::utimensat(Descriptor(parent.Native()), cname.Get(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return LastFailure("utimensat", shownPath);
    return {};
}

Status SetEntryOwner(const FolderHandle& parent, std::string_view name, std::uint32_t owner, std::uint32_t group,
                     std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "chown", shownPath);
    const CName cname(name);
    if (::fchownat(Descriptor(parent.Native()), cname.Get(), owner, group, AT_SYMLINK_NOFOLLOW) != 0)
        return LastFailure("chown", shownPath);
    return {};
}

Status SetEntryPermissions(const FolderHandle& parent, std::string_view name, unsigned permissions,
                           std::string_view shownPath) {
    VANTRO_REQUIRE_NAME(name, "chmod", shownPath);
    const CName cname(name);
    if (::fchmodat(Descriptor(parent.Native()), cname.Get(), static_cast<mode_t>(permissions), AT_SYMLINK_NOFOLLOW) !=
        0)
        return LastFailure("chmod", shownPath);
    return {};
}

Status FlushFileSystem(const FolderHandle& folder, std::string_view shownPath) {
    CallFlushHook(FlushScope::FileSystem);
    if (::syncfs(Descriptor(folder.Native())) == 0) return {};
    if (errno != EBADF) return LastFailure("syncfs", shownPath);
    // A folder held only to reach what is inside (O_PATH) cannot name its file system to syncfs;
    // the same folder opened afresh through it can.
    const int opened = ::openat(Descriptor(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return LastFailure("open", shownPath);
    const int flushed = ::syncfs(opened);
    const int code = errno;
    ::close(opened);
    if (flushed != 0) return Failure(code, "syncfs", shownPath);
    return {};
}

void RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    static_cast<void>(::setrlimit(RLIMIT_NOFILE, &limit));
}

std::uint32_t EffectiveUser() {
    return ::geteuid();
}

std::uint32_t EffectiveGroup() {
    return ::getegid();
}

std::vector<std::uint32_t> ProcessGroups() {
    std::vector<std::uint32_t> groups{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return groups;
    std::vector<gid_t> listed(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, listed.data());
    for (int i = 0; i < got; ++i) groups.push_back(listed[static_cast<std::size_t>(i)]);
    return groups;
}

long CurrentProcessNumber() {
    return static_cast<long>(::getpid());
}

void SetListedHook(ListedHook hook) {
    listedHook.store(hook);
}

void SetReachedHook(ReachedHook hook) {
    reachedHook.store(hook);
}

void CallReachedHook(std::string_view relativePath) {
    if (const ReachedHook hook = reachedHook.load(std::memory_order_relaxed)) hook(relativePath);
}

void SetNameClaimedHook(NameClaimedHook hook) {
    nameClaimedHook.store(hook, std::memory_order_relaxed);
}

void SetFlushHook(FlushHook hook) {
    flushHook.store(hook);
}

void CallFlushHook(FlushScope scope) {
    if (const FlushHook hook = flushHook.load(std::memory_order_relaxed)) hook(scope);
}

}  // namespace vantro::fs
