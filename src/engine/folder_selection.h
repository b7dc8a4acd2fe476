#pragma once

#include <string>
#include <vector>

#include "engine/layer_names.h"

namespace vantro::engine {

// What the folder controls show when a run is started: the two folder texts and the two folder lists.
struct FolderSelection {
    std::string SourceFolder;
    std::string DestinationFolder;
    std::vector<std::string> SourceList;
    std::vector<std::string> DestinationList;

    // Synchronize takes the lists pair by pair only when both hold rows.
    [[nodiscard]] bool UsesFolderLists() const { return !SourceList.empty() && !DestinationList.empty(); }
};

}  // namespace vantro::engine
