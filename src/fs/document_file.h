#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vantro::fs {

// The entry a write to path finally lands on: a chain of symbolic links is followed (a relative
// target is taken from the link's own folder); a dangling link gives its missing target.
[[nodiscard]] Result<std::string> ResolveLinkChain(const std::string& path);

// Makes the concatenated pieces the whole content of path without ever leaving a partial file:
// written to a temporary file in the real target's folder, flushed to disk and renamed over the
// target, keeping its permission bits. A link stays a link; its target is replaced. On failure the
// temporary file is removed and the previous content is untouched.
[[nodiscard]] Status ReplaceFileContent(const std::string& path, std::span<const std::string_view> pieces);

// Name prefix of the temporary files of ReplaceFileContent.
inline constexpr std::string_view kTemporarySavePrefix = ".vantro-saving.";

// Reads a regular file whole with as few reads as its size allows (one that reports no size, as
// /proc's files do, is read to its end); false for anything else (a folder, a pipe, a device) and for
// a read error.
[[nodiscard]] bool ReadRegularFile(const std::string& path, std::string& data);

// Reads an open stream from its start to its end into data; false on a read error or a folder.
[[nodiscard]] bool ReadWholeStream(std::FILE* file, std::string& data);

}  // namespace vantro::fs
