// The program's own copy: blocks of a chosen size through a buffer, a plain file with default
// permissions, times left to the caller.
#include <cerrno>
#include <memory>
#include <new>

#include "sync/copy_source.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/temporary_copy.h"

namespace vantro {

namespace {

constexpr int kDefaultReadSize = 20480;

Status CopyBlocks(const fs::FileHandle& in, const fs::FileHandle& out, std::size_t blockSize, char* buffer,
                  const CancelFlag* cancel, const std::string& source, const std::string& destination) {
    for (bool started = false;; started = true) {
        if (started && IsCancelled(cancel)) return OsError{ECANCELED, "copy", destination};
        const Result<std::size_t> length = fs::ReadSome(in, buffer, blockSize, source);
        if (!length) return length.Error();
        if (length.Value() == 0) return {};
        if (Status written = fs::WriteAll(out, buffer, length.Value(), destination); !written) return written;
    }
}

}  // namespace

Status OwnCopy(int readSize, const EntryPlace& source, const EntryPlace& destination, const CancelFlag* cancel,
               AttributeRefusals* refusals) {
    const std::size_t blockSize = static_cast<std::size_t>(readSize < 1 ? kDefaultReadSize : readSize);
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[blockSize]);
    if (!buffer) return OsError{ENOMEM, "copy", source.Shown};

    Result<CopySource> opened = OpenCopySource(source);
    if (!opened) return opened.Error();
    const CopySource& from = opened.Value();
    if (from.Kind == CopySourceKind::Link) return CopyLink(from, destination, refusals);

    Result<TemporaryCopy> copy = TemporaryCopy::CreateFile(destination, 0666);
    if (!copy) return copy.Error();
    if (Status copied =
            CopyBlocks(from.File, copy->File(), blockSize, buffer.get(), cancel, source.Shown, destination.Shown);
        !copied)
        return copied;
    return copy->Commit();
}

Status BufferedCopyFile(int readSize, const std::string& source, const std::string& destination,
                        const CancelFlag* cancel) {
    const Result<PathPlace> from = PathPlace::Open(source);
    if (!from) return from.Error();
    const Result<PathPlace> to = PathPlace::Open(destination);
    if (!to) return to.Error();
    return OwnCopy(readSize, from->Place(), to->Place(), cancel);
}

}  // namespace vantro
