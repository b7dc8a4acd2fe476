// The default copy: content, permission bits and times, written beside the destination and renamed
// into place only when complete.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "sync/copy_source.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/temporary_copy.h"

namespace vantro {

namespace {

// Large enough to keep the call count low, small enough that a stop is seen well within a second.
constexpr std::size_t kRangeChunkBytes = std::size_t{8} << 20;
constexpr std::size_t kFallbackChunkBytes = std::size_t{1} << 20;

// copy_file_range refuses some pairs of files (other file systems, special file systems, old
// kernels); those are copied through a buffer instead.
bool CallsForFallback(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

Status CopyThroughBuffer(const fs::FileHandle& in, const fs::FileHandle& out, bool firstChunkDone,
                         const CancelFlag* cancel, const std::string& source, const std::string& destination) {
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new (std::nothrow) char[kFallbackChunkBytes]);
    if (!buffer) return OsError{ENOMEM, "read", source};
    for (bool started = firstChunkDone;; started = true) {
        if (started && IsCancelled(cancel)) return OsError{ECANCELED, "copy", destination};
        const Result<std::size_t> length = fs::ReadSome(in, buffer.get(), kFallbackChunkBytes, source);
        if (!length) return length.Error();
        if (length.Value() == 0) return {};
        if (Status written = fs::WriteAll(out, buffer.get(), length.Value(), destination); !written) return written;
    }
}

// Copies the content from the current offsets. The size from fstat bounds the fast path; a file
// that reports no size (or copies nothing at its start) is read to its end instead, as files of
// virtual file systems are.
Status CopyContent(const fs::FileHandle& in, const fs::FileHandle& out, std::int64_t size, const CancelFlag* cancel,
                   const std::string& source, const std::string& destination) {
    std::int64_t copied = 0;
    while (copied < size) {
        if (copied > 0 && IsCancelled(cancel)) return OsError{ECANCELED, "copy", destination};
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(size - copied, kRangeChunkBytes));
        const Result<std::size_t> length = fs::CopyRange(in, out, wanted, destination);
        if (length && length.Value() > 0) {
            copied += static_cast<std::int64_t>(length.Value());
            continue;
        }
        if (length) {
            if (copied > 0) return {};  // the source shrank while we copied: we have all there is
            break;
        }
        if (!CallsForFallback(length.Error().Code)) return length.Error();
        break;
    }
    if (size > 0 && copied >= size) return {};
    return CopyThroughBuffer(in, out, copied > 0, cancel, source, destination);
}

struct KeptOwnership {
    bool User = false;
    bool Group = false;
};

// Run as root, the copy gets the source's owner and group, as cp -a and rsync -a give it; otherwise
// it is ours, and keeps the source's only where they happen to be ours too.
// A file system without owners (FAT) refuses root's chown: noted, and the copy stays ours.
KeptOwnership KeepOwnership(const fs::FileHandle& out, const EntryInfo& source, const std::string& shown,
                            AttributeRefusals* refusals) {
    const std::uint32_t user = fs::EffectiveUser();
    if (user == 0) {
        const Status owned = fs::SetOwner(out, source.Owner, source.Group, shown);
        if (owned.Ok()) return {true, true};
        static_cast<void>(KeptOrRefused(owned, KeptAttribute::Owner, out, shown, refusals));
    }
    return {source.Owner == user, source.Group == fs::EffectiveGroup()};
}

constexpr unsigned kSetUser = 04000;
constexpr unsigned kSetGroup = 02000;

// Set-user and set-group bits are kept only where the copy keeps the owner they refer to.
unsigned PermissionBitsToKeep(const EntryInfo& source, KeptOwnership kept) {
    unsigned bits = source.Permissions & 07777;
    if (!kept.User) bits &= ~kSetUser;
    if (!kept.Group) bits &= ~kSetGroup;
    return bits;
}

}  // namespace

Status SystemCopy(const EntryPlace& source, const EntryPlace& destination, const CancelFlag* cancel,
                  AttributeRefusals* refusals) {
    Result<CopySource> opened = OpenCopySource(source);
    if (!opened) return opened.Error();
    const CopySource& from = opened.Value();
    if (from.Kind == CopySourceKind::Link) return CopyLink(from, destination, refusals);

    // Only we may read the copy until it is complete and carries the source's bits.
    Result<TemporaryCopy> copy = TemporaryCopy::CreateFile(destination, 0600);
    if (!copy) return copy.Error();
    const fs::FileHandle& out = copy->File();
    if (Status copied = CopyContent(from.File, out, from.Info.Size, cancel, source.Shown, destination.Shown); !copied)
        return copied;
    // After the content (writing clears set-user bits) and the owner (chown clears them too).
    const KeptOwnership kept = KeepOwnership(out, from.Info, destination.Shown, refusals);
    if (Status bits = KeptOrRefused(fs::SetPermissions(out, PermissionBitsToKeep(from.Info, kept), destination.Shown),
                                    KeptAttribute::Permissions, out, destination.Shown, refusals);
        !bits)
        return bits;
    // Last, since every write moves the modification time.
    if (Status timed = KeptOrRefused(fs::SetTimes(out, from.Info.AccessTime, from.Info.ModificationTime,
                                                  destination.Shown),
                                     KeptAttribute::Times, out, destination.Shown, refusals);
        !timed)
        return timed;
    if (Status placed = copy->Commit(); !placed) return placed;
    return KeepTimesAfterRename(from.Info, destination, refusals);
}

Status ShellCopyFile(const std::string& source, const std::string& destination, const CancelFlag* cancel) {
    const Result<PathPlace> from = PathPlace::Open(source);
    if (!from) return from.Error();
    const Result<PathPlace> to = PathPlace::Open(destination);
    if (!to) return to.Error();
    return SystemCopy(from->Place(), to->Place(), cancel);
}

}  // namespace vantro
