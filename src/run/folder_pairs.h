#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/folder_selection.h"
#include "engine/run_roots.h"
#include "run/layer_names.h"

namespace vantro::run {

// The pair of the two folder texts.
[[nodiscard]] Roots FolderTextPair(const FolderSelection& selection);

// Synchronize's pairs: the two lists row by row when both hold rows, otherwise the two folder texts.
[[nodiscard]] std::vector<Roots> SynchronizePairs(const FolderSelection& selection);

}  // namespace vantro::run
