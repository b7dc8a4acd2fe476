#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/layer_names.h"
#include "engine/plan/root_entry_lookup.h"
#include "engine/scan/folder_readings.h"
#include "fs/tree_access.h"

namespace vantro::engine::plan {

// One side's folders as its scan listed them, each looked at again once, through the held root,
// before the rows inside it answer for their entries: a folder that reads the same still holds what
// its rows tell; in one that changed since (an entry made, removed or renamed there) every entry is
// looked at on disk. A write into a file in place leaves its folder as it was: that is not seen.
class ScannedFolders {
public:
    ScannedFolders(FolderReadings readings, std::shared_ptr<const fs::FolderHandle> root, std::string rootText);

    // Whether the folder holding the entry of relativePath reads as it did when it was listed; false
    // for a folder the scan did not list or that cannot be looked at.
    [[nodiscard]] bool AsListed(std::string_view relativePath);
    // Every listed folder that reads otherwise now, in the order listed (parents first). Each is
    // looked at once, and that answer stands for AsListed as well.
    [[nodiscard]] std::vector<std::string> ChangedFolders();
    // A listed folder's own reading (by its path without "/") where the folder reads now as it did
    // when listed, looked at once as for AsListed; null for one not listed or changed since.
    [[nodiscard]] const FolderReading* ReadingIfSame(std::string_view folder);
    [[nodiscard]] bool Lists(std::string_view folder) const { return folders_.contains(folder); }
    // The path of every listed folder.
    [[nodiscard]] std::shared_ptr<std::unordered_set<std::string>> ListedPaths() const;
    // Before a batch: the folders held on the way are checked again, so no answer rests on a folder
    // replaced since the last batch.
    void BeginBatch() { lookup_.CheckAgain(); }

private:
    // A listed folder and, once it was looked at, whether it reads the same.
    struct Folder {
        std::size_t Index = 0;
        std::optional<bool> Same;
    };

    [[nodiscard]] bool ReadsTheSame(std::string_view folder, const FolderReading& reading);

    const FolderReadings readings_;
    RootEntryLookup lookup_;
    // By path; keys are views of readings_'s own.
    std::unordered_map<std::string_view, Folder> folders_;
    // Rows come folder by folder: the last folder's answer is at hand.
    std::string_view lastFolder_;
    bool lastVerdict_ = false;
    bool haveLast_ = false;
};

}  // namespace vantro::engine::plan
