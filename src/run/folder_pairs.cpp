#include "run/folder_pairs.h"

#include <algorithm>

namespace vantro::run {

Roots FolderTextPair(const FolderSelection& selection) {
    return RootsOf(selection.SourceFolder, selection.DestinationFolder);
}

std::vector<Roots> SynchronizePairs(const FolderSelection& selection) {
    if (!selection.UsesFolderLists()) return {FolderTextPair(selection)};
    // The folder check refuses lists of unequal length; a pair is never made up of one side only.
    const std::size_t count = std::min(selection.SourceList.size(), selection.DestinationList.size());
    std::vector<Roots> pairs;
    pairs.reserve(count);
    for (std::size_t row = 0; row < count; ++row)
        pairs.push_back(RootsOf(selection.SourceList[row], selection.DestinationList[row]));
    return pairs;
}

}  // namespace vantro::run
