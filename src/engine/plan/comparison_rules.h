#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/folder_catalogue.h"
#include "engine/layer_names.h"
#include "engine/plan/case_index.h"
#include "engine/plan/copy_reasons.h"
#include "engine/plan/date_tolerance.h"
#include "engine/plan/row_notes.h"
#include "engine/scan/exclude_patterns.h"
#include "engine/sync_settings.h"
#include "fs/entry_info.h"

// The comparison's rules: what a row and the looks taken at its entries decide. They look at nothing
// themselves; the planner takes the looks (on disk, in the catalogues, the digests) and hands each
// rule what it saw, so a rule can be asked with a table of cases.

namespace vantro::engine::plan {

// The options the rules read, locked for the whole comparison. Every test is off unless set.
struct ComparisonOptions {
    bool AddMaster = false;
    bool CheckSize = false;
    bool CheckDate = false;  // only with a date mode that can fire
    int DateMode = 0;
    int DateOffsetMinutes = 0;  // the date mode's
    bool CheckContent = false;  // only with a method that exists
    int CompareMethod = 0;
    bool RemoveSlave = false;
    ExcludePatterns Exclude;
    DateTolerance Tolerance;
};

// The options of a run with the tolerance found for its two sides.
[[nodiscard]] ComparisonOptions ComparisonOptionsFor(const SyncSettings& settings, const DateTolerance& tolerance);

// What a row's entry is looked at by. A folder row's path ends with "/", which would make lstat
// follow a link to a folder; the row means a real folder, so the link itself is looked at. The root's
// own row (empty path) is the root as the user named it.
[[nodiscard]] inline std::string_view LookupPath(const FileEntry& row) {
    std::string_view relative = row.RelativePath;
    if (row.IsFolder() && relative.ends_with('/')) relative.remove_suffix(1);
    return relative;
}

// Whether an entry looked at is the row's entry: a folder for a folder row, anything else that is
// there for a file or link row.
[[nodiscard]] inline bool EntryExistsForRow(const FileEntry& row, const EntryInfo& info) {
    if (row.IsFolder()) return info.Kind == EntryKind::Folder;
    return info.Kind != EntryKind::Missing && info.Kind != EntryKind::Folder;
}

// A file and a link of the same size and time are still different entries.
[[nodiscard]] inline bool KindsDiffer(const EntryInfo& source, const EntryInfo& destination) {
    const bool copiedKind = source.Kind == EntryKind::File || source.Kind == EntryKind::Link;
    return copiedKind && destination.Kind != source.Kind;
}

// The date test for an existing destination entry and the source entry as looked at now (not the
// catalogue's text): the same second, or within the tolerance, is the same date in every mode,
// whatever the time zone does; otherwise the local date texts decide by the date mode. A source that
// cannot be examined or is gone has no date.
[[nodiscard]] bool DateDiffers(const EntryInfo& destination, const Result<EntryInfo>& source,
                               const ComparisonOptions& options);

// A source row's verdict: its reason, and what the copy phase needs to know beyond it.
struct CopyVerdict {
    CopyReason Reason = CopyReason::None;
    // An entry of another kind stands at the row's name and gives way to the row (RowNote OtherKind).
    bool OtherKind = false;
    // The size, kind and date tests leave the row to its content (a link's content is its target,
    // compared with or without the content test): ContentTestReason tells the reason.
    bool ContentDecides = false;

    bool operator==(const CopyVerdict&) const = default;
};

// The size, kind and date tests of a file row whose destination entry exists, in that order: once
// one fires the rest cannot change whether the row is copied and are not run, but a differing date is
// the reason told before a differing kind (the kind is still noted). source is the source entry as
// looked at, if it was. A differing kind alone fires only where adding is on.
[[nodiscard]] CopyVerdict QuickTestVerdict(const FileEntry& row, const EntryInfo& destination,
                                           const std::optional<Result<EntryInfo>>& source,
                                           const ComparisonOptions& options);

// Why a source row is copied, by what its destination entry is: missing (added only when adding
// is on), of another kind at its name (replaced when adding is on, unless that kind is excluded
// there), an existing folder (nothing to differ in), or an existing file put to the quick tests and
// then its content.
// For a row whose path stays in its root, that no exclusion leaves out and whose destination could be
// examined; the letter-case rule has had its say before.
[[nodiscard]] CopyVerdict SourceRowCopyVerdict(const FileEntry& row, const EntryInfo& destination,
                                               const std::optional<Result<EntryInfo>>& source,
                                               const ComparisonOptions& options);

// What reading both entries for the content test gave.
enum class ContentAnswer : std::uint8_t {
    Same,
    Differ,
    SourceUnreadable,
    DestinationUnreadable,
    NeitherReadable,
    NotRead,  // the run was stopped before the digests were read
};

// The answer by the two digests, "" where an entry could not be read.
[[nodiscard]] ContentAnswer CompareDigests(std::string_view sourceDigest, std::string_view destinationDigest);

// The reason the content test gives. A side that cannot be read is never taken as the same: the row
// is marked and its copy says what could not be read.
[[nodiscard]] CopyReason ContentTestReason(ContentAnswer answer);

// An earlier source row (inSource's other row) spelt otherwise than source row `row`: whether both
// can live in the destination only the copy can tell, so the row carries a note of it.
[[nodiscard]] std::optional<RowNote> LaterSpellingNote(std::size_t row, const CaseIndex::Match& inSource);

// Whether the destination's rows of a path hold none of exactly it and one differing only in letter case.
[[nodiscard]] inline bool OtherSpellingOnly(const CaseIndex::Match& inDestination) {
    return !inDestination.Exact && inDestination.OtherRow.has_value();
}

// What the letter-case rule makes of a source row whose destination entry is there.
struct LetterCaseMark {
    // The row is copied (as missing) to carry the note.
    bool Marked = false;
    std::optional<RowNote> Note;
    // The destination row of the same entry, spelt otherwise: the row reached it, so it is never deleted.
    std::optional<std::size_t> ReachedRow;
    // The folders (or the entry itself) whose renaming the row carries from now on.
    std::optional<std::string> RespelledFolders;
};

// On a destination that ignores letter case a row's name finds the entry of a destination row spelt
// otherwise: inDestination holds no row of exactly the path, and one differing only in case. The
// row is marked when another source row owns the destination's spelling (a clash), when the entry's
// own name is to take the source's spelling, or when it is the first row marked below folders spelt
// otherwise (catalogues hold folder rows only for empty folders, so that may be a file's row).
// respelledFolders are the folders earlier rows carry.
[[nodiscard]] LetterCaseMark LetterCaseMarkFor(std::string_view path, const CaseIndex::Match& inDestination,
                                               bool sourceHasDestinationSpelling,
                                               const std::set<std::string, std::less<>>& respelledFolders);

// Whether a destination row goes. Only a definite absence in the source may cost the destination its
// copy, and the source is asked again before: the rule asks for each look it needs in turn.
enum class DeletionVerdict : std::uint8_t {
    Keep,
    Goes,
    LeavesFolder,  // the path climbs out of its root: not compared
    SourceCannotBeExamined,
    SourceFolderGone,  // the source root is no longer there, so everything below it looks absent
    LookAtSourceRoot,  // the quick look found the entry absent: the source root is looked at first
    LookAgain,         // the root stands: the entry is looked at once more, from fresh folders
};

// What is known of a destination row's source side. A look not taken is null.
struct DestinationRowFacts {
    bool Confined = true;  // false for a path that climbs out of its root
    // Found present already (by the first pass or the source's catalogue), or reached by a source
    // row of another spelling.
    bool PresentInSource = false;
    const Result<EntryInfo>* Source = nullptr;  // the quick look at the entry in the source
    const Result<EntryInfo>* SourceRoot = nullptr;
    const Result<EntryInfo>* SourceAgain = nullptr;
    // The row lies at or below a source folder that was gone when the scan came to open it: its
    // absence may be a moment's (an automount), so only a run that never saw the folder gives it up.
    bool SourceFolderVanished = false;
};

// Whether path (a folder's ends with "/") is one of folders (each ending with "/"), lies below one,
// or is the name one of them had.
[[nodiscard]] bool AtOrBelowAnyFolder(std::string_view path, const std::set<std::string, std::less<>>& folders);

[[nodiscard]] DeletionVerdict DestinationRowVerdict(const FileEntry& row, const DestinationRowFacts& facts,
                                                    const ComparisonOptions& options);

}  // namespace vantro::engine::plan
