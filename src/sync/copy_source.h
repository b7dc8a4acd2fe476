#pragma once

#include <atomic>
#include <string>

#include "base/result.h"
#include "fs/tree_access.h"
#include "sync/attribute_refusals.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/layer_names.h"

namespace vantro::sync {

enum class CopySourceKind { File, Link };

// What a copy reads: a regular file opened by name in its held folder without following links, or a
// link's own target text. Folders and special files (FIFOs, sockets, devices) are refused without
// ever being opened.
struct CopySource {
    CopySourceKind Kind = CopySourceKind::File;
    fs::FileHandle File;     // the open file (File only)
    EntryInfo Info;          // of the open file, or of the link
    std::string LinkTarget;  // Link only
};

[[nodiscard]] Result<CopySource> OpenCopySource(const EntryPlace& source);

// The operation of the error a copy fails with when its source changed while it was read.
inline constexpr std::string_view kSourceChangedOperation = "source changed";

// The open source looked at again through the handle it was read from, once its content is copied:
// a size or modification time other than at its opening means it was written to meanwhile, and the
// copy may hold a torn mix (EAGAIN, kSourceChangedOperation). The change time is not asked: a chmod
// or an indexer's attribute moves it without touching the content.
[[nodiscard]] Status SourceUnchanged(const CopySource& source, const std::string& shown);

// SystemCopy and OwnCopy (file_operations.h) from a source the caller opened and checked already;
// source only names it in messages.
[[nodiscard]] Status SystemCopyOpened(const CopySource& from, const EntryPlace& source, const EntryPlace& destination,
                                      const CancelFlag* cancel, AttributeRefusals* refusals, FlushBeforeRename flush,
                                      Placement placement, CarriedExtras extras = CarriedExtras::None);
[[nodiscard]] Status OwnCopyOpened(int readSize, const CopySource& from, const EntryPlace& source,
                                   const EntryPlace& destination, const CancelFlag* cancel, AttributeRefusals* refusals,
                                   FlushBeforeRename flush, Placement placement,
                                   CarriedExtras extras = CarriedExtras::None);

// The source's mirrored extended attributes on the copy open as out, with extras Xattrs (see
// CarriedExtras); a file system that refuses them keeps the copy, noted in refusals.
[[nodiscard]] Status CarryExtras(const CopySource& from, const fs::FileHandle& out, const std::string& shown,
                                 AttributeRefusals* refusals, CarriedExtras extras);

// Replaces destination with a link to the same target, carrying the link's own times where the file
// system keeps them (a refusal is noted in refusals).
[[nodiscard]] Status CopyLink(const CopySource& link, const EntryPlace& destination,
                              AttributeRefusals* refusals = nullptr);

[[nodiscard]] inline bool IsCancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

}  // namespace vantro::sync
