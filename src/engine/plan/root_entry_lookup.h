#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/layer_names.h"
#include "fs/entry_info.h"
#include "fs/held_chain.h"
#include "fs/tree_access.h"

namespace vantro::engine::plan {

// Looks at entries below one held root by name inside their folder, every folder on the way reached
// from the root without following a link and kept open: catalogue rows come folder by folder, so most
// looks resolve one component. A folder that is not there, or a link where a folder should be (the
// tree does not go through links), answers Missing for all its entries.
class RootEntryLookup {
public:
    // The root opened by its text at the first look (for callers outside a run).
    explicit RootEntryLookup(std::string root);
    RootEntryLookup(std::shared_ptr<const fs::FolderHandle> root, std::string rootText);
    ~RootEntryLookup();
    RootEntryLookup(const RootEntryLookup&) = delete;
    RootEntryLookup& operator=(const RootEntryLookup&) = delete;

    // relativePath is "" for the root itself, otherwise an entry's path without a trailing "/".
    [[nodiscard]] Result<EntryInfo> Look(std::string_view relativePath);
    // Closes the open folders, so the next look reaches its folder afresh.
    void Forget();
    // The next look checks that the open folders are still the ones their names give.
    void CheckAgain();

    // The held folder that holds relativePath's entry, for reading it; Missing answers give ENOENT.
    [[nodiscard]] Result<const fs::FolderHandle*> ParentOf(std::string_view relativePath);
    [[nodiscard]] const std::string& RootText() const { return rootText_; }
    // The root folder itself, opened if need be.
    [[nodiscard]] Result<const fs::FolderHandle*> Root();

private:
    std::string rootText_;
    std::shared_ptr<const fs::FolderHandle> root_;
    std::optional<OsError> rootError_;
    std::optional<fs::HeldChain> chain_;
    std::string shown_;
};

}  // namespace vantro::engine::plan
