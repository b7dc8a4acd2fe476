#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/folder_catalogue.h"
#include "engine/job_context.h"
#include "engine/plan/row_notes.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"
#include "sync/layer_names.h"

// A destination folder where the source now has a file or a link. The comparison marks the rows
// below it for deletion like any others, so the plan shows and counts them; the copy of the file
// takes them away (as the delete phase does, after checking the source entry) and then removes the
// folder only once it is empty. Whatever the plan leaves below it keeps the folder, and the copy
// fails saying what.
namespace vantro::sync {

// Why a source entry opened for a copy is not the one the plan copies over a folder: found is what
// stands at the row's name now (Missing when gone). None when it is the planned kind.
[[nodiscard]] std::optional<std::string> SourceNoLongerPlanned(RowKind planned, EntryKind found);

// What keeps an entry below such a folder there after the plan's deletions.
enum class KeptBecause {
    Excluded,    // the exclude patterns leave it out
    NotMarked,   // a row of the plan that is not marked for deletion
    NotDeleted,  // marked, but its deletion failed or was declined
    NotListed,   // no row of the comparison (a filter left it out, or it came later)
};

// rowMarked: the mark of the entry's destination row, none when it has no row.
[[nodiscard]] KeptBecause KeptEntryBecause(bool excluded, std::optional<bool> rowMarked);

// The reason a copy that cannot replace its folder fails with, naming one entry kept below it.
[[nodiscard]] std::string FolderKeepsReason(std::string_view keptPath, KeptBecause why);

// The folders, as destination row prefixes ending with "/", that marked source files or links of the
// comparison's plan replace; the rows below them are deleted by those copies, in either phase order.
// Empty for a plan with no entry of another kind (the comparison notes each).
[[nodiscard]] std::set<std::string, std::less<>> FoldersGivingWay(const JobContext& job, const RowNotes& notes);

// Whether the plan deletes the destination's file or link row of exactly path: only then does that
// entry give way to a folder the source has there.
[[nodiscard]] bool MarkedForDeletion(const FolderCatalogue& destination, std::string_view path);

// The reason a copy fails with where an entry (kind: "a file", "a link", ...) at path stands where the
// source has a folder and the plan does not delete it.
[[nodiscard]] std::string InFoldersWayReason(std::string_view kind, std::string_view path);

// Whether a destination row is one of folders' own rows or lies below one.
[[nodiscard]] bool BelongsToAny(std::string_view rowPath, const std::set<std::string, std::less<>>& folders);

// Removes the folders below relativeFolder (held as folder) that hold nothing but such folders, the
// excluded ones aside: a comparison without empty folders lists none of them, and rmdir takes only
// what is empty, so nothing the plan could have shown goes.
void RemoveEmptyFoldersBelow(const JobContext& job, const fs::FolderHandle& folder, const std::string& relativeFolder,
                             const std::string& shownFolder);

// One entry that still stands below the folder relativeFolder (held as folder), the first by name at
// each level, and why; none when the folder is empty. Folders that are neither excluded nor listed
// are looked into, since something inside keeps them.
struct KeptEntry {
    std::string Path;
    KeptBecause Why = KeptBecause::NotListed;
};
[[nodiscard]] Result<std::optional<KeptEntry>> FindKeptEntry(const JobContext& job, const fs::FolderHandle& folder,
                                                             const std::string& relativeFolder,
                                                             const std::string& shownFolder);

}  // namespace vantro::sync
