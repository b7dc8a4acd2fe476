#pragma once

#include <string>
#include <vector>

#include "engine/layer_names.h"
#include "engine/run_roots.h"

namespace vantro::engine::scan {

enum class RootRelation { Apart, Same, DestinationInsideSource, SourceInsideDestination };

// How two roots lie to each other on disk, by device and inode: each root is opened as a run opens it
// (links in its text followed once) and walked up to "/", so two texts for one folder, links and
// mounts are all seen through. A root that cannot be opened is Apart; the run then says why.
// The roots are opened through roots, as the run will hold them.
[[nodiscard]] RootRelation RelateRoots(const std::string& sourceRoot, const std::string& destinationRoot,
                                       RunRoots& roots);

// The identities from the root, opened through roots, up to "/", the root's own first; nothing when
// it cannot be opened.
[[nodiscard]] std::vector<EntryIdentity> FoldersUpToTop(const std::string& root, RunRoots& roots);

// True when text names a folder, reached through links if need be: the user may name a linked folder.
[[nodiscard]] bool IsRootFolder(const std::string& text, RunRoots& roots);

}  // namespace vantro::engine::scan
