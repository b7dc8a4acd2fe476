#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "fs/entry_info.h"

// Everything the program does inside the two trees goes through here: folders are held open and every
// entry is reached by a single name relative to a held folder, so a link swapped in anywhere on the
// way is never followed and no path is resolved again after its root was opened. Names handed to
// these calls are single components; a name with "/" in it, "", "." or ".." is refused (EINVAL).
namespace vantro::fs {

// Closes a system handle; 0, or -1 when the system reported a late error.
[[nodiscard]] int CloseNativeHandle(std::intptr_t native);

// An open system handle, closed on destruction. The two kinds are kept apart by their tag.
template <typename Tag>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(std::intptr_t native) : native_(native) {}
    ~OwnedHandle() { static_cast<void>(Close()); }
    OwnedHandle(OwnedHandle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            static_cast<void>(Close());
            native_ = std::exchange(other.native_, -1);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    [[nodiscard]] bool IsOpen() const { return native_ >= 0; }
    [[nodiscard]] std::intptr_t Native() const { return native_; }
    // Closes now and says whether the system reported a late error (a write's, on some file systems).
    [[nodiscard]] int Close() { return native_ < 0 ? 0 : CloseNativeHandle(std::exchange(native_, -1)); }

private:
    std::intptr_t native_ = -1;
};

struct FolderTag {};
struct FileTag {};
using FolderHandle = OwnedHandle<FolderTag>;
using FileHandle = OwnedHandle<FileTag>;

// Reach: enough to look at and act on the entries inside (search permission only). List: also read
// the folder's own listing, which needs read permission.
enum class FolderUse { Reach, List };

// True when name is one component that an *at call cannot take anywhere else.
[[nodiscard]] bool IsSingleName(std::string_view name);

// A root as the user named it: links in the text are followed here, once; from then on the run works
// on the folder this opened.
[[nodiscard]] Result<FolderHandle> OpenRoot(const std::string& path, FolderUse use);
// Another handle on the same folder, for a thread of its own.
[[nodiscard]] Result<FolderHandle> Duplicate(const FolderHandle& folder, std::string_view shownPath);
// The folder one level up; the one call that takes "..", for walking from a root towards "/".
[[nodiscard]] Result<FolderHandle> OpenParentFolder(const FolderHandle& folder, std::string_view shownPath);

// A folder inside parent, never through a link: a link there fails with ELOOP, another kind of entry
// with ENOTDIR, a missing one with ENOENT.
[[nodiscard]] Result<FolderHandle> OpenFolder(const FolderHandle& parent, std::string_view name, FolderUse use,
                                              std::string_view shownPath);

// The entry itself (a link is not followed). ENOENT and ENOTDIR give Kind Missing.
[[nodiscard]] Result<EntryInfo> LookAt(const FolderHandle& parent, std::string_view name, std::string_view shownPath);
[[nodiscard]] Result<EntryInfo> LookAtFolder(const FolderHandle& folder, std::string_view shownPath);

// One entry of a listing: its name and, where the listing tells it, its kind (Missing: not told).
struct ListedEntry {
    const char* Name;  // NUL-terminated, valid during the call
    std::size_t NameLength;
    EntryKind Kind;
    SpecialKind Special;  // for a Special entry
};
using ListingVisitor = std::function<void(const ListedEntry&)>;
// Every entry but "." and "..". A failure part way is reported after the entries read before it.
[[nodiscard]] Status ListFolder(const FolderHandle& folder, const ListingVisitor& visit, std::string_view shownPath);

// A regular file opened for reading, never through a link; folders (EISDIR) and special files
// (EOPNOTSUPP) are refused, and opening cannot hang on a FIFO swapped in after a look.
struct ReadableFile {
    FileHandle File;
    EntryInfo Info;  // of the open file
};
[[nodiscard]] Result<ReadableFile> OpenForReading(const FolderHandle& parent, std::string_view name,
                                                  std::string_view shownPath);
// A link's own target text.
[[nodiscard]] Result<std::string> ReadLinkTarget(const FolderHandle& parent, std::string_view name,
                                                 std::size_t expectedLength, std::string_view shownPath);

// Reads up to size bytes; 0 at the end of the file.
[[nodiscard]] Result<std::size_t> ReadSome(const FileHandle& file, void* buffer, std::size_t size,
                                           std::string_view shownPath);
[[nodiscard]] Status WriteAll(const FileHandle& file, const void* data, std::size_t size, std::string_view shownPath);
// The kernel's in-place copy of up to size bytes from the current offsets; 0 at the source's end.
// EXDEV, EINVAL, ENOSYS and EOPNOTSUPP mean this pair cannot be copied that way.
[[nodiscard]] Result<std::size_t> CopyRange(const FileHandle& from, const FileHandle& to, std::size_t size,
                                            std::string_view shownPath);
[[nodiscard]] Result<EntryInfo> LookAtFile(const FileHandle& file, std::string_view shownPath);
[[nodiscard]] Status FlushFile(const FileHandle& file, std::string_view shownPath);

// The first stretch of data at or after offset, [Start, End), as the file system keeps it: copies
// skip the holes between stretches. ENXIO: only a hole follows offset. EINVAL, EOPNOTSUPP: the file
// system cannot tell holes from data.
struct DataStretch {
    std::int64_t Start = 0;
    std::int64_t End = 0;
};
[[nodiscard]] Result<DataStretch> FindData(const FileHandle& file, std::int64_t offset, std::string_view shownPath);
// Moves the offset the next read or write starts at; writing past the end leaves a hole behind.
[[nodiscard]] Status SeekTo(const FileHandle& file, std::int64_t offset, std::string_view shownPath);
// Cuts the file to size, or extends it with a hole.
[[nodiscard]] Status SetSize(const FileHandle& file, std::int64_t size, std::string_view shownPath);

// A new regular file open for writing; fails with EEXIST when anything, a link too, has the name.
[[nodiscard]] Result<FileHandle> CreateFile(const FolderHandle& parent, std::string_view name, unsigned permissions,
                                            std::string_view shownPath);
// A regular file with no name yet, open for writing in folder; it gets one only through LinkUnnamedFile
// and is gone when closed without. EOPNOTSUPP: this file system or kernel makes no such files (FAT,
// exFAT and FUSE, older kernels), or the process cannot name its open files (no /proc).
[[nodiscard]] Result<FileHandle> CreateUnnamedFile(const FolderHandle& folder, unsigned permissions,
                                                   std::string_view shownPath);
// Gives a file made by CreateUnnamedFile the name in parent; fails with EEXIST when anything, a link
// too, has the name, which is never replaced.
[[nodiscard]] Status LinkUnnamedFile(const FileHandle& file, const FolderHandle& parent, std::string_view name,
                                     std::string_view shownPath);
// A second name for the file fromName in fromParent (a link there is linked as itself, never
// followed), as toName in toParent; fails with EEXIST when anything has that name, which is never
// replaced. EPERM, EMLINK, EOPNOTSUPP and EXDEV: this file system or pair of folders keeps no such names.
[[nodiscard]] Status LinkEntry(const FolderHandle& fromParent, std::string_view fromName, const FolderHandle& toParent,
                               std::string_view toName, std::string_view shownPath);
// Another handle on the same open file.
[[nodiscard]] Result<FileHandle> DuplicateFile(const FileHandle& file, std::string_view shownPath);
[[nodiscard]] Status CreateLink(const FolderHandle& parent, std::string_view name, const std::string& target,
                                std::string_view shownPath);
[[nodiscard]] Status CreateFolder(const FolderHandle& parent, std::string_view name, unsigned permissions,
                                  std::string_view shownPath);
// Removes a file or link (never what a link points to); a folder is refused (EISDIR).
[[nodiscard]] Status RemoveFile(const FolderHandle& parent, std::string_view name, std::string_view shownPath);
// Removes an empty folder, never through a link.
[[nodiscard]] Status RemoveFolder(const FolderHandle& parent, std::string_view name, std::string_view shownPath);

// NeverReplace fails with EEXIST where anything has the new name. Where the file system has no
// rename or link that refuses by itself (FAT), a file claims the new name with an empty file of its
// own first and renames over that claim only if nobody touched it; a folder's new name is looked at,
// then taken.
enum class RenameRule { Replace, NeverReplace };
[[nodiscard]] Status Rename(const FolderHandle& fromParent, std::string_view fromName, const FolderHandle& toParent,
                            std::string_view toName, RenameRule rule, std::string_view shownPath);

[[nodiscard]] Status SetPermissions(const FileHandle& file, unsigned permissions, std::string_view shownPath);
[[nodiscard]] Status SetOwner(const FileHandle& file, std::uint32_t owner, std::uint32_t group,
                              std::string_view shownPath);
// To the nanosecond, as far as the file system keeps it (it may round or clamp: look to know).
[[nodiscard]] Status SetTimes(const FileHandle& file, FileTime access, FileTime modification,
                              std::string_view shownPath);
// The same for an entry by name, links not followed (a link's own times and owner).
[[nodiscard]] Status SetEntryTimes(const FolderHandle& parent, std::string_view name, FileTime access,
                                   FileTime modification, std::string_view shownPath);
[[nodiscard]] Status SetEntryOwner(const FolderHandle& parent, std::string_view name, std::uint32_t owner,
                                   std::uint32_t group, std::string_view shownPath);
// Permission bits of an entry that is no link (a folder, or a file to be made writable).
[[nodiscard]] Status SetEntryPermissions(const FolderHandle& parent, std::string_view name, unsigned permissions,
                                         std::string_view shownPath);

// An entry held for its attributes alone: opened without following a last link and without opening
// its data (O_PATH), so a file is never read, a FIFO never blocks and a link is held itself. LookAtFile
// looks at it; the calls below change the entry held, whatever its name gives meanwhile.
[[nodiscard]] Result<FileHandle> HoldEntry(const FolderHandle& parent, std::string_view name,
                                           std::string_view shownPath);
// Permission bits, owner and times of a held entry (a file, never a link: the system keeps no bits
// for one and a link's times are set by name) or of a held folder, through /proc/self/fd/N, which
// names the opened entry itself. The owner of a held link is the link's own.
[[nodiscard]] Status SetHeldPermissions(const FileHandle& entry, unsigned permissions, std::string_view shownPath);
[[nodiscard]] Status SetHeldOwner(const FileHandle& entry, std::uint32_t owner, std::uint32_t group,
                                  std::string_view shownPath);
[[nodiscard]] Status SetHeldTimes(const FileHandle& entry, FileTime access, FileTime modification,
                                  std::string_view shownPath);
[[nodiscard]] Status SetFolderPermissions(const FolderHandle& folder, unsigned permissions, std::string_view shownPath);
[[nodiscard]] Status SetFolderOwner(const FolderHandle& folder, std::uint32_t owner, std::uint32_t group,
                                    std::string_view shownPath);
[[nodiscard]] Status SetFolderTimes(const FolderHandle& folder, FileTime access, FileTime modification,
                                    std::string_view shownPath);

// Advisory whole-file locks that say a temporary file is being written. Wait blocks until it is ours;
// DontWait gives false at once when another process holds it.
enum class LockWait { Wait, DontWait };
[[nodiscard]] Result<bool> LockExclusive(const FileHandle& file, LockWait wait, std::string_view shownPath);
// A file or link opened to be locked (a link opens as itself and cannot be locked: false).
[[nodiscard]] Result<FileHandle> OpenToLock(const FolderHandle& parent, std::string_view name,
                                            std::string_view shownPath);
// True when name in parent is still the entry file is open on.
[[nodiscard]] Result<bool> StillNamed(const FolderHandle& parent, std::string_view name, const FileHandle& file,
                                      std::string_view shownPath);

// The mount the folder is reached through (the number /proc/self/mountinfo lists first): two bind
// mounts of one file system are two mounts, and a rename between them fails with EXDEV.
[[nodiscard]] Result<std::uint64_t> MountOf(const FolderHandle& folder, std::string_view shownPath);
// The path by which this process reaches the folder now (from /proc/self/fd; the kernel follows
// renames), read from the handle alone: ENOENT when the folder has none (it was deleted).
[[nodiscard]] Result<std::string> SeenPathOf(const FolderHandle& folder, std::string_view shownPath);
// Whether a mount begins at the folder (another file system, or a bind mount of the same one); false
// where the system cannot tell.
[[nodiscard]] Result<bool> IsMountTop(const FolderHandle& folder, std::string_view shownPath);
// The longest single name, in bytes, the folder's file system takes.
[[nodiscard]] Result<std::size_t> NameLimitOf(const FolderHandle& folder, std::string_view shownPath);
// The type of the folder's file system as the kernel numbers it (statfs's f_type: 0x4d44 for FAT,
// 0x65735546 for any FUSE file system).
[[nodiscard]] Result<std::uint64_t> FileSystemTypeOf(const FolderHandle& folder, std::string_view shownPath);

// Writes everything of the folder's file system to its device.
[[nodiscard]] Status FlushFileSystem(const FolderHandle& folder, std::string_view shownPath);

// A test seam: called as each flush begins, of one file or of a whole file system.
enum class FlushScope { File, FileSystem };
using FlushHook = void (*)(FlushScope scope);
void SetFlushHook(FlushHook hook);
void CallFlushHook(FlushScope scope);

// A test seam: called when a rename that must not replace has claimed the new name with an empty file
// (see RenameRule), before it looks at the claim again and renames over it.
using NameClaimedHook = void (*)(std::string_view shownPath);
void SetNameClaimedHook(NameClaimedHook hook);

// The process may hold as many open folders as the system allows it (deep trees hold one per level).
void RaiseOpenFileLimit();

// The calling process's own user, and whether it may give files away.
[[nodiscard]] std::uint32_t EffectiveUser();
[[nodiscard]] std::uint32_t EffectiveGroup();
// The effective group and the supplementary ones: those the process may give its files.
[[nodiscard]] std::vector<std::uint32_t> ProcessGroups();
[[nodiscard]] long CurrentProcessNumber();

// A test seam: called when a folder's listing has been read, before anything listed is looked at,
// with the path the listing was asked for.
using ListedHook = void (*)(std::string_view shownPath);
void SetListedHook(ListedHook hook);

// A test seam: called after a row's parent folder has been reached and before the operation runs on it.
using ReachedHook = void (*)(std::string_view relativePath);
void SetReachedHook(ReachedHook hook);
void CallReachedHook(std::string_view relativePath);

}  // namespace vantro::fs
