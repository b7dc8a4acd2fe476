// The program's own copy: blocks of a chosen size through a buffer, holes and permission bits kept,
// times left to the caller.
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "sync/attribute_refusals.h"
#include "sync/copy_source.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/kept_permissions.h"
#include "sync/stretch_copy.h"
#include "sync/temporary_copy.h"

namespace vantro::sync {

namespace {

constexpr int kDefaultReadSize = 20480;

// A file that reports no size (one of a virtual file system) is read to its end.
Status CopyContent(const fs::FileHandle& in, const fs::FileHandle& out, const EntryInfo& info, std::size_t blockSize,
                   char* buffer, const CancelFlag* cancel, const std::string& source, const std::string& destination) {
    ChunkTurns turns(cancel);
    const auto copyStretch = [&](std::int64_t length) {
        return CopyBlocks(in, out, length, buffer, blockSize, turns, source, destination);
    };
    if (info.Size > 0) return CopyDataStretches(in, out, info, copyStretch, source, destination);
    const Result<std::int64_t> copied = copyStretch(std::numeric_limits<std::int64_t>::max());
    return copied ? Status() : Status(copied.Error());
}

}  // namespace

Status OwnCopy(int readSize, const EntryPlace& source, const EntryPlace& destination, const CancelFlag* cancel,
               AttributeRefusals* refusals, FlushBeforeRename flush, Placement placement, CarriedExtras extras) {
    const Result<CopySource> opened = OpenCopySource(source);
    if (!opened) return opened.Error();
    return OwnCopyOpened(readSize, opened.Value(), source, destination, cancel, refusals, flush, placement, extras);
}

Status OwnCopyOpened(int readSize, const CopySource& from, const EntryPlace& source, const EntryPlace& destination,
                     const CancelFlag* cancel, AttributeRefusals* refusals, FlushBeforeRename flush,
                     Placement placement, CarriedExtras extras) {
    const std::size_t blockSize = static_cast<std::size_t>(readSize < 1 ? kDefaultReadSize : readSize);
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[blockSize]);
    if (!buffer) return OsError{ENOMEM, "copy", source.Shown};

    if (from.Kind == CopySourceKind::Link) return CopyLink(from, destination, refusals);

    // Only we may read the copy until it carries the source's bits; the umask plays no part in them.
    Result<TemporaryCopy> copy = TemporaryCopy::CreateFile(destination, 0600, placement);
    if (!copy) return copy.Error();
    const fs::FileHandle& out = copy->File();
    if (Status copied =
            CopyContent(from.File, out, from.Info, blockSize, buffer.get(), cancel, source.Shown, destination.Shown);
        !copied)
        return copied;
    CallCopyMomentHook(CopyMoment::ContentWritten, destination.Shown);
    // After the content, since writing clears set-user bits.
    // A destination that keeps no permission bits (FAT) keeps the copy all the same, with a warning.
    if (Status bits = KeptOrRefused(
            fs::SetPermissions(out, PermissionBitsToKeep(from.Info, OwnershipAsMade(from.Info)), destination.Shown),
            KeptAttribute::Permissions, out, destination.Shown, refusals);
        !bits)
        return bits;
    if (Status carried = CarryExtras(from, out, destination.Shown, refusals, extras); !carried) return carried;
    // Last before the name: a source written to during the copy leaves the destination as it was.
    if (Status unchanged = SourceUnchanged(from, source.Shown); !unchanged) return unchanged;
    return copy->Commit(flush == FlushBeforeRename::Yes);
}

}  // namespace vantro::sync
