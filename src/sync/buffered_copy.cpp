// The program's own copy: blocks of a chosen size through a buffer, a plain file with default
// permissions, times left to the caller.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "sync/copy_source.h"
#include "sync/file_operations.h"
#include "sync/temporary_copy.h"

namespace vantro {

namespace {

constexpr int kDefaultReadSize = 20480;

Status CopyBlocks(int in, int out, std::size_t blockSize, char* buffer, const CancelFlag* cancel,
                  const std::string& source, const std::string& destination) {
    for (bool started = false;; started = true) {
        if (started && IsCancelled(cancel)) return OsError{ECANCELED, "copy", destination};
        const ssize_t length = ::read(in, buffer, blockSize);
        if (length < 0) {
            if (errno == EINTR) continue;
            return LastOsError("read", source);
        }
        if (length == 0) return {};
        if (WriteAll(out, buffer, static_cast<std::size_t>(length)) != 0) return LastOsError("write", destination);
    }
}

}  // namespace

Status BufferedCopyFile(int readSize, const std::string& source, const std::string& destination,
                        const CancelFlag* cancel) {
    const std::size_t blockSize = static_cast<std::size_t>(readSize < 1 ? kDefaultReadSize : readSize);
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[blockSize]);
    if (!buffer) return OsError{ENOMEM, "copy", source};

    Result<CopySource> opened = OpenCopySource(source);
    if (!opened) return opened.Error();
    const CopySource& from = opened.Value();
    if (from.Kind == CopySourceKind::Link) return CopyLink(from, destination);

    Result<TemporaryCopy> copy =
        TemporaryCopy::CreateFile(destination, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    if (!copy) return copy.Error();
    if (Status copied =
            CopyBlocks(from.File.Get(), copy->Descriptor(), blockSize, buffer.get(), cancel, source, destination);
        !copied)
        return copied;
    return copy->Commit();
}

}  // namespace vantro
