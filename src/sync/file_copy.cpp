// The default copy: content, permission bits and times, written beside the destination and renamed
// into place only when complete.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "sync/copy_source.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/kept_permissions.h"
#include "sync/stretch_copy.h"
#include "sync/temporary_copy.h"

namespace vantro::sync {

namespace {

// Large enough to keep the call count low, small enough that a stop is seen well within a second.
constexpr std::size_t kRangeChunkBytes = std::size_t{8} << 20;
constexpr std::size_t kFallbackChunkBytes = std::size_t{1} << 20;

// copy_file_range refuses some pairs of files (other file systems, special file systems, old
// kernels); those are copied through a buffer instead.
bool CallsForFallback(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// Moves the bytes of stretches of data by the kernel's in-place copy while the pair allows it.
class RangeCopier {
public:
    RangeCopier(const fs::FileHandle& in, const fs::FileHandle& out, const CancelFlag* cancel,
                const std::string& source, const std::string& destination)
        : in_(in), out_(out), turns_(cancel), source_(source), destination_(destination) {}

    Result<std::int64_t> Copy(std::int64_t length) {
        std::int64_t copied = 0;
        while (!throughBuffer_ && copied < length) {
            if (Status turn = turns_.Next(destination_); !turn) return turn.Error();
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(length - copied, kRangeChunkBytes));
            const Result<std::size_t> got = fs::CopyRange(in_, out_, wanted, destination_);
            if (got && got.Value() > 0) {
                copied += static_cast<std::int64_t>(got.Value());
                CopyByteMeter::Moved(static_cast<std::int64_t>(got.Value()));
                continue;
            }
            // Nothing copied: the source's end, which a read confirms, or a file of a virtual file
            // system that only reading gives.
            if (got || CallsForFallback(got.Error().Code)) {
                throughBuffer_ = true;
                break;
            }
            return got.Error();
        }
        if (copied == length) return copied;
        const Result<std::int64_t> rest = Buffered(length - copied);
        if (!rest) return rest.Error();
        return copied + rest.Value();
    }

    // Everything to the source's end, however much the size said.
    Result<std::int64_t> CopyToEnd() { return Buffered(std::numeric_limits<std::int64_t>::max()); }

private:
    Result<std::int64_t> Buffered(std::int64_t length) {
        thread_local std::unique_ptr<char[]> buffer;
        if (!buffer) buffer.reset(new (std::nothrow) char[kFallbackChunkBytes]);
        if (!buffer) return OsError{ENOMEM, "read", source_};
        return CopyBlocks(in_, out_, length, buffer.get(), kFallbackChunkBytes, turns_, source_, destination_);
    }

    const fs::FileHandle& in_;
    const fs::FileHandle& out_;
    ChunkTurns turns_;
    const std::string& source_;
    const std::string& destination_;
    bool throughBuffer_ = false;
};

// Copies the content with its holes. A file that reports no size is read to its end instead, as
// files of virtual file systems are.
Status CopyContent(const fs::FileHandle& in, const fs::FileHandle& out, const EntryInfo& info, const CancelFlag* cancel,
                   const std::string& source, const std::string& destination) {
    RangeCopier copier(in, out, cancel, source, destination);
    if (info.Size <= 0) {
        const Result<std::int64_t> copied = copier.CopyToEnd();
        return copied ? Status() : Status(copied.Error());
    }
    return CopyDataStretches(
        in, out, info, [&copier](std::int64_t length) { return copier.Copy(length); }, source, destination);
}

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

}  // namespace

Status SystemCopy(const EntryPlace& source, const EntryPlace& destination, const CancelFlag* cancel,
                  AttributeRefusals* refusals, FlushBeforeRename flush, Placement placement, CarriedExtras extras) {
    const Result<CopySource> opened = OpenCopySource(source);
    if (!opened) return opened.Error();
    return SystemCopyOpened(opened.Value(), source, destination, cancel, refusals, flush, placement, extras);
}

Status SystemCopyOpened(const CopySource& from, const EntryPlace& source, const EntryPlace& destination,
                        const CancelFlag* cancel, AttributeRefusals* refusals, FlushBeforeRename flush,
                        Placement placement, CarriedExtras extras) {
    if (from.Kind == CopySourceKind::Link) return CopyLink(from, destination, refusals);

    // Only we may read the copy until it is complete and carries the source's bits.
    Result<TemporaryCopy> copy = TemporaryCopy::CreateFile(destination, 0600, placement);
    if (!copy) return copy.Error();
    const fs::FileHandle& out = copy->File();
    if (Status copied = CopyContent(from.File, out, from.Info, cancel, source.Shown, destination.Shown); !copied)
        return copied;
    CallCopyMomentHook(CopyMoment::ContentWritten, destination.Shown);
    // After the content (writing clears set-user bits) and the owner (chown clears them too).
    const KeptOwnership kept = KeepOwnership(out, from.Info, destination.Shown, refusals);
    if (Status bits = KeptOrRefused(fs::SetPermissions(out, PermissionBitsToKeep(from.Info, kept), destination.Shown),
                                    KeptAttribute::Permissions, out, destination.Shown, refusals);
        !bits)
        return bits;
    if (Status carried = CarryExtras(from, out, destination.Shown, refusals, extras); !carried) return carried;
    // Last, since every write moves the modification time.
    if (Status timed =
            KeptOrRefused(fs::SetTimes(out, from.Info.AccessTime, from.Info.ModificationTime, destination.Shown),
                          KeptAttribute::Times, out, destination.Shown, refusals);
        !timed)
        return timed;
    // Last before the name: a source written to during the copy leaves the destination as it was.
    if (Status unchanged = SourceUnchanged(from, source.Shown); !unchanged) return unchanged;
    if (Status placed = copy->Commit(flush == FlushBeforeRename::Yes); !placed) return placed;
    return KeepTimesAfterRename(from.Info, destination, refusals);
}

}  // namespace vantro::sync
