#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/layer_names.h"
#include "fs/tree_access.h"

namespace vantro::engine::digest {

// The content test's digest of a whole file as lower-case hex (MD4, MD5, SHA-1 or XXH3-128 by
// CompareMethod 0, 1, 2, 3); "" when the file cannot be opened. An empty file gives the empty
// message's digest.
//
// Only a regular file is read: a symbolic link (never followed), a folder, a device or a pipe gives "",
// as does a read error part way through, so a failure never looks like a digest. Any other method
// value gives "" as well. The whole file is read, however large, up to its end.
[[nodiscard]] std::string FileDigest(const std::string& path, int method);
// The same for the entry name inside a held folder. Once stop is set, reading ends within 8 MiB and
// gives "".
[[nodiscard]] std::string FileDigestAt(const fs::FolderHandle& folder, std::string_view name, int method,
                                       const std::atomic<bool>* stop = nullptr);

// A test seam: called after each read of a file's digest with the bytes it gave.
using DigestReadHook = void (*)(std::size_t bytes);
void SetDigestReadHook(DigestReadHook hook);
// What the content test compares for an entry of either kind: a link's own target text (marked so
// that it never equals a file's digest), a regular file's digest, or "" as FileDigestAt gives it.
[[nodiscard]] std::string EntryDigestAt(const fs::FolderHandle& folder, std::string_view name, int method,
                                        const std::atomic<bool>* stop = nullptr);

// The same digest of bytes in memory.
[[nodiscard]] std::string BytesDigest(std::string_view bytes, int method);

}  // namespace vantro::engine::digest
