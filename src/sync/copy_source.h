#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "base/result.h"
#include "sync/unique_descriptor.h"

namespace vantro {

enum class CopySourceKind { File, Link };

// What a copy reads: a regular file opened without following links, or a link's own target text.
// Folders and special files (FIFOs, sockets, devices) are refused without ever being opened.
struct CopySource {
    CopySourceKind Kind = CopySourceKind::File;
    UniqueDescriptor File;   // the open file (File only)
    struct stat Status {};   // fstat of the open file, or lstat of the link
    std::string LinkTarget;  // Link only
};

[[nodiscard]] Result<CopySource> OpenCopySource(const std::string& source);

// Replaces destination with a link to the same target, carrying the link's own times.
[[nodiscard]] Status CopyLink(const CopySource& link, const std::string& destination);

[[nodiscard]] inline bool IsCancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Writes all of data, resuming after short writes and interruptions; -1 with errno on failure.
[[nodiscard]] int WriteAll(int descriptor, const char* data, std::size_t size);

}  // namespace vantro
