#pragma once

#include <string>
#include <string_view>

#include "engine/layer_names.h"
#include "fs/entry_info.h"

namespace vantro::engine::scan {

// The rules for names met in a folder listing, apart from the user's name and extension filters.

// "." and "..": the listing's links to itself and its parent, never entries.
[[nodiscard]] bool IsDotOrDotDotName(std::string_view name);

// A file whose name begins with "." is left out only while the option to skip hidden names is on.
[[nodiscard]] bool IsSkippedHiddenName(std::string_view name, bool skipHidden);

// Whether an entry makes the folder that holds it non-empty. While hidden names are skipped, a folder
// whose name begins with "." counts as nothing (".git" alone leaves a folder empty); otherwise every
// entry counts.
[[nodiscard]] bool CountsAsFolderContent(std::string_view name, bool isFolder, bool skipHidden);

// lost+found, .Trash and .Trash-<uid>: what the system keeps at the root of a mounted file system.
// They never belong to a mirror, on either side.
[[nodiscard]] bool IsSystemOwnedRootName(std::string_view name);

// What an entry that is neither file, link nor folder is, for the warning.
[[nodiscard]] std::string_view SpecialEntryKind(SpecialKind kind);

// The error-log line for such an entry.
[[nodiscard]] std::string SkippedSpecialEntryText(std::string_view path, std::string_view kind);

// What an entry listed as one kind and looked at as another is said to be: "a file", "a link",
// "a folder", or what SpecialEntryKind says.
[[nodiscard]] std::string_view EntryKindText(EntryKind kind, SpecialKind special);

// The error-log line for an entry whose kind changed between the listing and the look.
[[nodiscard]] std::string ChangedKindText(std::string_view path, EntryKind listed, EntryKind seen, SpecialKind special);

}  // namespace vantro::engine::scan
