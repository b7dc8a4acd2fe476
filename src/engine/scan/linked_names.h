#pragma once

#include <string>
#include <vector>

#include "engine/layer_names.h"
#include "fs/entry_info.h"

namespace vantro::engine::scan {

// A file the scan listed that has more than one name (a link count above one): which file it is.
// Only such files are kept, so a tree without them costs nothing here.
struct LinkedName {
    std::string RelativePath;  // as in the catalogue
    EntryIdentity Identity;
};
// In walk order, as the rows were appended; names the filters left out are not among them.
using LinkedNames = std::vector<LinkedName>;

}  // namespace vantro::engine::scan
