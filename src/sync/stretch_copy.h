#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"
#include "sync/file_operations.h"
#include "sync/layer_names.h"

// What both copy methods share for a file's content: its holes are kept, a stop is seen between
// chunks, and the bytes themselves are moved by the method's own way.
namespace vantro::sync {

// The chunks of one file's copy. A stop is looked at before every chunk but the first, so a copy of
// a single chunk always completes.
class ChunkTurns {
public:
    explicit ChunkTurns(const CancelFlag* cancel) : cancel_(cancel) {}
    // ECANCELED once a stop is set, from the second chunk on.
    [[nodiscard]] Status Next(const std::string& destination);

private:
    const CancelFlag* cancel_;
    bool started_ = false;
};

// The bytes moved of the file this thread copies, for a progress report: the copy phase installs one
// around a file's copy, and both copy methods tell it of every chunk. A thread without one reports
// nothing.
class CopyByteMeter {
public:
    using Report = std::function<void(std::int64_t done)>;
    explicit CopyByteMeter(Report report);
    ~CopyByteMeter();
    CopyByteMeter(const CopyByteMeter&) = delete;
    CopyByteMeter& operator=(const CopyByteMeter&) = delete;

    static void Moved(std::int64_t bytes);

private:
    Report report_;
    std::int64_t done_ = 0;
    CopyByteMeter* outer_;
};

// Copies up to length bytes from the source's offset to the copy's offset and gives how many were
// copied: fewer only where the source ended early.
using StretchCopier = std::function<Result<std::int64_t>(std::int64_t length)>;

// Copies the stretches of data of a source of info.Size bytes, seeking over the holes between them so
// the copy has the same holes, and sets the copy's size last, which keeps a hole at the end as well.
// A file system that cannot tell holes from data gives the whole file as one stretch. A source that
// ends early gives a copy of what it held.
[[nodiscard]] Status CopyDataStretches(const fs::FileHandle& in, const fs::FileHandle& out, const EntryInfo& info,
                                       const StretchCopier& copyStretch, const std::string& source,
                                       const std::string& destination);

// Reads and writes blocks of up to blockSize bytes until length bytes are copied or the source ends.
[[nodiscard]] Result<std::int64_t> CopyBlocks(const fs::FileHandle& in, const fs::FileHandle& out, std::int64_t length,
                                              char* buffer, std::size_t blockSize, ChunkTurns& turns,
                                              const std::string& source, const std::string& destination);

}  // namespace vantro::sync
