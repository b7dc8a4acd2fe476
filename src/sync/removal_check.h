#pragma once

#include <string_view>

#include "base/result.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"

namespace vantro::sync {

// Before a file leaves the destination: folders are refused (EISDIR, under operation's name), a
// write-protected file is refused (EACCES) unless protection is ignored, when it is made writable.
[[nodiscard]] Status PrepareRemoval(const EntryPlace& entry, WriteProtection protection, std::string_view operation);

}  // namespace vantro::sync
