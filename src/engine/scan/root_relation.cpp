/*
 * Tells whether two roots are one folder, nested or apart by comparing chains of folder
 * identities, not path texts. Each chain begins with the root itself and climbs through parent
 * handles, so the relation comes down to whether one chain's front occurs in the other.
 */
#include "engine/scan/root_relation.h"

#include <optional>
#include <vector>

#include "fs/tree_access.h"

namespace vantro::engine::scan {

namespace {

bool Holds(const std::vector<EntryIdentity>& chain, const EntryIdentity& identity) {
    for (const EntryIdentity& each : chain)
        if (each == identity) return true;
    return false;
}

}  // namespace

std::vector<EntryIdentity> FoldersUpToTop(const std::string& root, RunRoots& roots) {
    std::vector<EntryIdentity> chain;
    const Result<std::shared_ptr<const fs::FolderHandle>> held = roots.Open(root);
    if (!held) return chain;
    // The climb replaces its handle at every level, so it works on a duplicate and leaves the one
    // held by roots alone.
    Result<fs::FolderHandle> folder = fs::Duplicate(*held.Value(), root);
    // Bounded, in case a file system answers ".." strangely.
    for (int level = 0; folder && level < 4096; ++level) {
        const Result<EntryInfo> info = fs::LookAtFolder(folder.Value(), root);
        if (!info) break;
        // "/" is its own parent.
        if (!chain.empty() && chain.back() == info->Identity) break;
        chain.push_back(info->Identity);
        folder = fs::OpenParentFolder(folder.Value(), root);
    }
    return chain;
}

RootRelation RelateRoots(const std::string& sourceRoot, const std::string& destinationRoot, RunRoots& roots) {
    const std::vector<EntryIdentity> source = FoldersUpToTop(sourceRoot, roots);
    const std::vector<EntryIdentity> destination = FoldersUpToTop(destinationRoot, roots);
    // Must precede the front() calls, which are undefined on an empty vector.
    if (source.empty() || destination.empty()) return RootRelation::Apart;
    // Tested before nesting, since a chain holds its own front and one shared folder would
    // otherwise count as nested.
    if (source.front() == destination.front()) return RootRelation::Same;
    if (Holds(destination, source.front())) return RootRelation::DestinationInsideSource;
    if (Holds(source, destination.front())) return RootRelation::SourceInsideDestination;
    return RootRelation::Apart;
}

bool IsRootFolder(const std::string& text, RunRoots& roots) {
    const Result<std::shared_ptr<const fs::FolderHandle>> folder = roots.Open(text);
    if (!folder) return false;
    const Result<EntryInfo> info = fs::LookAtFolder(*folder.Value(), text);
    return info && info->Kind == EntryKind::Folder;
}

}  // namespace vantro::engine::scan
