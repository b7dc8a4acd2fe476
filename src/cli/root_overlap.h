#pragma once

#include <optional>
#include <string>

#include "cli/layer_names.h"
#include "engine/run_roots.h"

namespace vantro::cli {

// Two existing roots that are one folder, or one inside the other, by device and inode (links
// followed once, as the run opens its roots). A mirror into a folder that holds its own source deletes the source; one
// into its own subfolder copies itself into itself on every run. The text says which case it is.
[[nodiscard]] std::optional<std::string> RootOverlap(const std::string& sourceRoot, const std::string& destinationRoot,
                                                     RunRoots& roots);

}  // namespace vantro::cli
