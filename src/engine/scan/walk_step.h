#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "engine/entry_attributes.h"
#include "engine/layer_names.h"
#include "fs/entry_info.h"

namespace vantro::engine::scan {

enum class WalkProblem : std::uint8_t {
    None,
    CannotRead,
    ForbiddenFolder,
    TemporaryCopy,
    SpecialEntry,
    KindChanged,
    Vanished,        // a folder of the listing gone when opened (Error)
    FolderNowAFile,  // a folder of the listing that is a file when opened: the file to list
};

// What one walk step yields. Path is empty when the step delivered no file. A step with a Problem
// delivers no file but says what could not be read (Error), that the forbidden folder was met, where
// a temporary copy of ours lies (Error.Code EBUSY when a live run holds it), which entry was left out for being neither
// file, link nor folder (Error.Path, and Special), or which entry was listed as one kind and looked at as another
// (Error.Path, ListedKind, and Kind and Special as seen); those are never entries of the tree. A
// folder of the listing that was gone when the walk came to open it is a step of its own (Error); one
// that had become a file is the file as it is now (Error.Path, Kind, Size, ModificationTime).
struct WalkStep {
    std::string Path;
    EntryKind Kind = EntryKind::File;
    EntryKind ListedKind = EntryKind::Missing;
    std::int64_t Size = 0;
    FileTime ModificationTime;
    EntryAttributes Attributes;  // a file's or link's
    WalkProblem Problem = WalkProblem::None;
    OsError Error;
    SpecialKind Special = SpecialKind::None;
    // A delivered file with more than one name: which file it is.
    std::optional<EntryIdentity> LinkedAs;
};

}  // namespace vantro::engine::scan
