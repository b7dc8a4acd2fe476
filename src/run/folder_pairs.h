#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/folder_selection.h"
#include "run/layer_names.h"

namespace vantro::run {

// One source root and one destination root, each ending with "/".
struct FolderPair {
    std::string SourceRoot;
    std::string DestinationRoot;
};

// A folder text as a root: rows are joined to it by plain concatenation, so a text without its
// trailing "/" would put "docs/a.txt" of "/backup" at "/backupdocs/a.txt", beside the destination.
// An empty text stays empty.
[[nodiscard]] std::string AsRoot(std::string_view folder);

// The pair of the two folder texts.
[[nodiscard]] FolderPair FolderTextPair(const FolderSelection& selection);

// Synchronize's pairs: the two lists row by row when both hold rows, otherwise the two folder texts.
[[nodiscard]] std::vector<FolderPair> SynchronizePairs(const FolderSelection& selection);

}  // namespace vantro::run
