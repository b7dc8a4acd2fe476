#pragma once

#include <string>

#include "base/result.h"
#include "support/layer_names.h"
#include "sync/file_operations.h"

// The sync's operations on entries named by path, for tests that set up a tree and act on one entry:
// each opens the entry's folder by the path's folder part and calls the operation a run uses.
namespace vantro::testing {

// SystemCopy between two paths: content with its holes, permission bits, times, owner as root.
[[nodiscard]] Status ShellCopyFile(const std::string& source, const std::string& destination,
                                   const CancelFlag* cancel = nullptr);
// OwnCopy in blocks of readSize bytes (below 1 means 20480) between two paths.
[[nodiscard]] Status BufferedCopyFile(int readSize, const std::string& source, const std::string& destination,
                                      const CancelFlag* cancel = nullptr);
// CopyEntryTimes between two paths. A source ending with "/" (a folder row) is not found.
[[nodiscard]] Status CopyFileTimes(const std::string& source, const std::string& destination);
// RecycleEntry for the entry at path, its folder named by the path's folder part.
[[nodiscard]] Status RecycleFile(const std::string& path, WriteProtection protection);
// Adds owner write permission; never follows a link. Failures are ignored.
void MakeWritable(const std::string& path);

}  // namespace vantro::testing
