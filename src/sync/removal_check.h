#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "sync/file_operations.h"

namespace vantro {

// The checks before a file is deleted or trashed: it must be there and not a folder, and a file
// without owner write permission is refused unless protection is ignored, in which case it is made
// writable first. A link is never write-protected and never followed.
[[nodiscard]] Status PrepareRemoval(const std::string& path, WriteProtection protection, std::string_view operation);

}  // namespace vantro
