#pragma once

#include <optional>

#include "fs/entry_info.h"

namespace vantro::fs {

// A test seam: while set, looking at an entry or opening a folder inside the chosen folder finds a
// name that differs only in letter case when the exact name is not there, as on FAT, exFAT or CIFS.
// Nothing else about the folder changes.
void SetCaseFoldingFolder(std::optional<EntryIdentity> folder);

}  // namespace vantro::fs
