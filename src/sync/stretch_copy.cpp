#include "sync/stretch_copy.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "sync/copy_source.h"

namespace vantro::sync {

namespace {

bool CannotTellHoles(int code) {
    return code == EINVAL || code == EOPNOTSUPP || code == ENOSYS;
}

// One meter per copy thread, so the report needs no lock of its own.
thread_local CopyByteMeter* currentMeter = nullptr;

}  // namespace

CopyByteMeter::CopyByteMeter(Report report) : report_(std::move(report)), outer_(currentMeter) {
    currentMeter = this;
}

CopyByteMeter::~CopyByteMeter() {
    currentMeter = outer_;
}

void CopyByteMeter::Moved(std::int64_t bytes) {
    CopyByteMeter* meter = currentMeter;
    if (meter == nullptr || bytes <= 0) return;
    meter->done_ += bytes;
    if (meter->report_) meter->report_(meter->done_);
}

Status ChunkTurns::Next(const std::string& destination) {
    if (started_ && IsCancelled(cancel_)) return OsError{ECANCELED, "copy", destination};
    started_ = true;
    return {};
}

namespace {

// The end of a copy written out where its size cannot be set: a file system that cannot do that keeps
// no holes either.
Status WriteZeros(const fs::FileHandle& out, std::int64_t from, std::int64_t to, const std::string& destination) {
    static constexpr std::size_t kZeros = std::size_t{64} * 1024;
    static const char zeros[kZeros] = {};
    if (Status seeked = fs::SeekTo(out, from, destination); !seeked) return seeked;
    for (std::int64_t left = to - from; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, kZeros));
        if (Status written = fs::WriteAll(out, zeros, piece, destination); !written) return written;
        left -= static_cast<std::int64_t>(piece);
    }
    return {};
}

// What a look for the next data found: a stretch of it, only a hole to the end, or a file system that
// cannot tell holes, whose file is then copied whole.
enum class DataLook { Stretch, HoleToTheEnd, CannotTell };

Result<DataLook> LookForData(const fs::FileHandle& in, std::int64_t offset, const EntryInfo& info,
                             const std::string& source, fs::DataStretch& stretch) {
    const Result<fs::DataStretch> found = fs::FindData(in, offset, source);
    if (found) {
        stretch = found.Value();
        return DataLook::Stretch;
    }
    const int code = found.Error().Code;
    // "No data" for a file that takes space on the device is not believed: zeros in the
    // copy where the source had data would be a silent loss.
    const bool allHole = code == ENXIO && (offset > 0 || info.AllocatedBytes == 0);
    if (allHole) return DataLook::HoleToTheEnd;
    if (offset > 0 || (code != ENXIO && !CannotTellHoles(code))) return found.Error();
    return DataLook::CannotTell;
}

// Both files to offset, each only where it is not there already (-1: not known).
Status SeekBoth(const fs::FileHandle& in, const fs::FileHandle& out, std::int64_t offset, std::int64_t inAt,
                std::int64_t outAt, const std::string& source, const std::string& destination) {
    if (inAt != offset) {
        if (Status seeked = fs::SeekTo(in, offset, source); !seeked) return seeked;
    }
    if (outAt != offset) return fs::SeekTo(out, offset, destination);
    return {};
}

}  // namespace

Status CopyDataStretches(const fs::FileHandle& in, const fs::FileHandle& out, const EntryInfo& info,
                         const StretchCopier& copyStretch, const std::string& source, const std::string& destination) {
    const std::int64_t size = info.Size;
    std::int64_t end = size;
    std::int64_t offset = 0;
    std::int64_t written = 0;  // where the copy's last data ends, and both files are (unless a look moved the source)
    // A file that takes at least its size on the device has no holes to keep (as cp judges it too),
    // and needs no look for them; both files are at offset 0 when the copy begins.
    bool wholeFile = info.AllocatedBytes >= size;
    while (offset < size) {
        fs::DataStretch stretch{offset, size};
        const bool looked = !wholeFile;
        if (looked) {
            const Result<DataLook> look = LookForData(in, offset, info, source, stretch);
            if (!look) return look.Error();
            if (look.Value() == DataLook::HoleToTheEnd) break;
            wholeFile = look.Value() == DataLook::CannotTell;
        }
        const std::int64_t start = std::min(stretch.Start, size);
        const std::int64_t stop = stretch.End > start ? std::min(stretch.End, size) : size;
        if (start >= size) break;
        if (Status seeked = SeekBoth(in, out, start, looked ? -1 : written, written, source, destination); !seeked)
            return seeked;
        const Result<std::int64_t> copied = copyStretch(stop - start);
        if (!copied) return copied.Error();
        offset = start + copied.Value();
        written = offset;
        if (offset < stop) {
            end = offset;  // the source shrank while we copied: we have all there is
            break;
        }
    }
    // Only a trailing hole needs the size set; some file systems (FAT through FUSE) refuse to set it.
    if (end <= written) return {};
    if (Status sized = fs::SetSize(out, end, destination); sized) return sized;
    return WriteZeros(out, written, end, destination);
}

Result<std::int64_t> CopyBlocks(const fs::FileHandle& in, const fs::FileHandle& out, std::int64_t length, char* buffer,
                                std::size_t blockSize, ChunkTurns& turns, const std::string& source,
                                const std::string& destination) {
    std::int64_t copied = 0;
    while (copied < length) {
        if (Status turn = turns.Next(destination); !turn) return turn.Error();
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(length - copied, static_cast<std::int64_t>(blockSize)));
        const Result<std::size_t> got = fs::ReadSome(in, buffer, wanted, source);
        if (!got) return got.Error();
        if (got.Value() == 0) break;
        if (Status written = fs::WriteAll(out, buffer, got.Value(), destination); !written) return written.Error();
        copied += static_cast<std::int64_t>(got.Value());
        CopyByteMeter::Moved(static_cast<std::int64_t>(got.Value()));
    }
    return copied;
}

}  // namespace vantro::sync
