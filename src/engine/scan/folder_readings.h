#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/layer_names.h"
#include "fs/entry_info.h"
#include "fs/file_time.h"

namespace vantro::engine::scan {

// A folder as the walk looked at it right before listing it. Any entry made, removed or renamed in
// the folder after that moves its modification and change times, so the same reading later says the
// listing still holds (within the file system's clock tick).
struct FolderReading {
    EntryIdentity Identity;
    FileTime ModificationTime;
    FileTime ChangeTime;

    bool operator==(const FolderReading&) const = default;

    [[nodiscard]] static FolderReading Of(const EntryInfo& info) {
        return {info.Identity, info.ModificationTime, info.ChangeTime};
    }
};

// Folder paths are found by the view a row's path gives, without a copy.
struct FolderPathHash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};

// Every folder a walk listed, by its path below the root without a trailing "/" ("" for the root).
// One entry per folder, so it costs little beside the rows.
using FolderReadings = std::unordered_map<std::string, FolderReading, FolderPathHash, std::equal_to<>>;

}  // namespace vantro::engine::scan
