#include "run/folder_pairs.h"

#include <algorithm>

namespace vantro::run {

std::string AsRoot(std::string_view folder) {
    std::string root(folder);
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

FolderPair FolderTextPair(const FolderSelection& selection) {
    return {AsRoot(selection.SourceFolder), AsRoot(selection.DestinationFolder)};
}

std::vector<FolderPair> SynchronizePairs(const FolderSelection& selection) {
    if (!selection.UsesFolderLists()) return {FolderTextPair(selection)};
    // The folder check refuses lists of unequal length; a pair is never made up of one side only.
    const std::size_t count = std::min(selection.SourceList.size(), selection.DestinationList.size());
    std::vector<FolderPair> pairs;
    pairs.reserve(count);
    for (std::size_t row = 0; row < count; ++row) {
        pairs.push_back({AsRoot(selection.SourceList[row]), AsRoot(selection.DestinationList[row])});
    }
    return pairs;
}

}  // namespace vantro::run
