#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/layer_names.h"
#include "engine/scan/exclude_patterns.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"

namespace vantro::engine::scan {

// The options of one walk.
struct ScanFilter {
    bool Recurse = true;
    std::string Root;                   // ends with "/"
    std::string NameFilter = "*";       // "*" or a text the file name must contain (no wildcards)
    std::string ExtensionFilter = "*";  // "*" or a list such as ".jpg;.png"
    bool SkipHidden = false;            // files whose names begin with "." are left out
    // The root as the run opened it; without one the walk opens Root itself.
    std::shared_ptr<const fs::FolderHandle> RootFolder;
    // The folder below Root the walk begins in, ending with "/" ("" for Root itself); RootFolder is
    // then that folder as held. Paths, exclude patterns and readings stay relative to Root, so a walk
    // begun there gives what the whole tree's walk gives below it.
    std::string Start;
    // Folders (relative to Root, without the trailing "/") that are never entered: another walk
    // listed them already. Null: none.
    std::shared_ptr<const std::unordered_set<std::string>> ListedFolders;
    // A folder that must not be met inside this tree (the other root, which a bind mount can put here).
    std::optional<EntryIdentity> ForbiddenFolder;
    // Entries left out of the walk; an excluded folder is never opened. Null: none.
    std::shared_ptr<const ExcludePatterns> Exclude;
    // Keep the identity of every folder entered (Identities), to compare the walk with another.
    bool KeepFolderIdentities = false;
    // Keep every folder's reading as it was listed (Readings), for a comparison that answers from the
    // rows.
    bool KeepFolderReadings = false;
    // Read each file's and link's extended attributes (one list call, values only where there are some).
    bool ReadXattrs = false;
};

// A ScanFilter's texts lower-cased once, for the acceptance test of every entry.
struct LoweredScanFilter {
    bool FilterNames = false;
    bool FilterExtensions = false;
    std::string Name;
    std::string Extensions;
    bool SkipHidden = false;
};

// Whether a file name passes the filter's name rules: hidden names never do, the extension must be
// the first occurrence in the list and a whole entry of it, the name filter must occur in the name.
// Only ASCII letters are folded.
[[nodiscard]] bool PassesAcceptanceTest(std::string_view name, const ScanFilter& filter);

// The same test over a filter lowered once, for every entry of a walk; scratch is reused between calls.
[[nodiscard]] LoweredScanFilter LowerScanFilter(const ScanFilter& filter);
[[nodiscard]] bool AcceptsName(std::string_view name, const LoweredScanFilter& filter, std::string& scratch);

}  // namespace vantro::engine::scan
