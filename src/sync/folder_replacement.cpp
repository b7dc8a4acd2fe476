/*
 * Works out whether a folder standing where the plan puts a file or link can give way, and words
 * the reason when it cannot. FoldersGivingWay collects such folders with a trailing slash, the
 * form BelongsToAny compares row paths against. RemoveEmptyFoldersBelow clears empty folders from
 * the bottom up, and FindKeptEntry names the first entry still there. That search reports even an
 * empty folder, so the clearing has to come before it.
 */
#include "sync/folder_replacement.h"

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "engine/scan/entry_names.h"
#include "engine/scan/exclude_patterns.h"

namespace vantro::sync {

namespace {

// The marks of the destination rows below a folder, by path.
std::map<std::string, bool, std::less<>> MarksBelow(const FolderCatalogue& catalogue, std::string_view folderRow) {
    // folderRow ends with "/", so "a/" takes in "a/b" but not "ab/c". If a path comes twice,
    // emplace keeps the first mark.
    std::map<std::string, bool, std::less<>> marks;
    catalogue.VisitRows([&marks, folderRow](const FileEntry& row) {
        if (row.RelativePath.starts_with(folderRow)) marks.emplace(row.RelativePath, row.Marked);
    });
    return marks;
}

// Three answers: no value when the comparison has no row for the path, false for an unmarked row,
// true for a marked one.
std::optional<bool> MarkOf(const std::map<std::string, bool, std::less<>>& marks, const std::string& path) {
    const auto found = marks.find(path);
    if (found == marks.end()) return std::nullopt;
    return found->second;
}

// Holds only references, so the patterns and marks must outlive the search.
struct Searcher {
    const ExcludePatterns& Exclude;
    const std::map<std::string, bool, std::less<>>& Marks;

    // Searches depth first and stops at the first entry that keeps the folder; an empty result
    // means nothing is left in it. A failed listing, look or open ends the search with that error,
    // so it is not mistaken for an empty folder.
    Result<std::optional<KeptEntry>> In(const fs::FolderHandle& folder, const std::string& relativeFolder,
                                        const std::string& shownFolder) const {
        std::vector<std::string> names;
        if (Status listed = fs::ListFolder(
                folder, [&names](const fs::ListedEntry& entry) { names.emplace_back(entry.Name, entry.NameLength); },
                shownFolder);
            !listed)
            return listed.Error();
        // Sorted so that the entry reported does not depend on the order the file system lists
        // names in.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = std::string(relativeFolder).append("/").append(name);
            const std::string shown = std::string(shownFolder).append("/").append(name);
            const Result<EntryInfo> info = fs::LookAt(folder, name, shown);
            if (!info) return info.Error();
            // Gone since the listing, so it keeps nothing.
            if (info->Kind == EntryKind::Missing) continue;
            const bool isFolder = info->Kind == EntryKind::Folder;
            // Asked before the marks and before descending, so an excluded folder is named itself
            // rather than something inside it.
            if (Exclude.Excludes(path, isFolder))
                return std::optional<KeptEntry>(KeptEntry{path, KeptBecause::Excluded});
            // Folder rows carry a trailing slash: folder "a/b" is looked up as "a/b/", a file as
            // "a/b".
            const std::optional<bool> mark = MarkOf(Marks, isFolder ? path + "/" : path);
            // A file or a folder with a row ends the search here. A folder without a row is
            // entered first, so that the reason can name what it holds.
            if (!isFolder || mark) return std::optional<KeptEntry>(KeptEntry{path, KeptEntryBecause(false, mark)});
            Result<fs::FolderHandle> inner = fs::OpenFolder(folder, name, fs::FolderUse::List, shown);
            if (!inner) return inner.Error();
            Result<std::optional<KeptEntry>> below = In(inner.Value(), path, shown);
            if (!below || below.Value()) return below;
            // Empty by now, yet there: it came after the comparison.
            return std::optional<KeptEntry>(KeptEntry{path, KeptBecause::NotListed});
        }
        return std::optional<KeptEntry>();
    }
};

}  // namespace

// No value means the source still has the planned kind. Row kinds other than Link and Folder count
// as a file, so a special or missing entry there gives a reason.
std::optional<std::string> SourceNoLongerPlanned(RowKind planned, EntryKind found) {
    const EntryKind wanted = planned == RowKind::Link     ? EntryKind::Link
                             : planned == RowKind::Folder ? EntryKind::Folder
                                                          : EntryKind::File;
    if (found == wanted) return std::nullopt;
    return fmt::format("the source is {} now, not the {} the plan puts in the place of a folder",
                       EntryKindText(found, SpecialKind::None),
                       wanted == EntryKind::Link     ? "link"
                       : wanted == EntryKind::Folder ? "folder"
                                                     : "file");
}

// Exclusion outranks the mark. A marked row whose entry is still there gives NotDeleted, an
// unmarked one NotMarked.
KeptBecause KeptEntryBecause(bool excluded, std::optional<bool> rowMarked) {
    if (excluded) return KeptBecause::Excluded;
    if (!rowMarked) return KeptBecause::NotListed;
    return *rowMarked ? KeptBecause::NotDeleted : KeptBecause::NotMarked;
}

std::string FolderKeepsReason(std::string_view keptPath, KeptBecause why) {
    std::string_view because;
    switch (why) {
        case KeptBecause::Excluded:
            because = "which is excluded";
            break;
        case KeptBecause::NotMarked:
            because = "which the plan does not delete";
            break;
        case KeptBecause::NotDeleted:
            because = "which was not deleted";
            break;
        case KeptBecause::NotListed:
            because = "which the comparison did not list";
            break;
    }
    return fmt::format("a folder stands at this name and keeps {}, {}", keptPath, because);
}

// Takes the marked source rows that are not folders and whose note says OtherKind. Row "a/b" is
// stored as "a/b/".
std::set<std::string, std::less<>> FoldersGivingWay(const JobContext& job, const RowNotes& notes) {
    std::set<std::string, std::less<>> folders;
    if (notes.Empty()) return folders;
    for (const MarkedRow& marked : job.Source.MarkedRows()) {
        if (marked.Row.IsFolder() || marked.Row.RelativePath.empty()) continue;
        const std::optional<RowNote> note = notes.Find(marked.Row.RelativePath);
        if (note && note->What == RowNote::Kind::OtherKind) folders.insert(marked.Row.RelativePath + '/');
    }
    return folders;
}

// Needs the exact path, and folder rows never count. Each call visits the whole catalogue.
bool MarkedForDeletion(const FolderCatalogue& destination, std::string_view path) {
    bool marked = false;
    destination.VisitRows([&marked, path](const FileEntry& row) {
        if (row.Marked && !row.IsFolder() && row.RelativePath == path) marked = true;
    });
    return marked;
}

std::string InFoldersWayReason(std::string_view kind, std::string_view path) {
    return fmt::format("{} stands at {}, where the source has a folder, and the plan does not delete it", kind, path);
}

// Tests each prefix that ends in a slash: "a/b/c" tries "a/" and "a/b/". A folder row "a/" thus
// belongs to itself, while a file row "a" does not belong to "a/".
bool BelongsToAny(std::string_view rowPath, const std::set<std::string, std::less<>>& folders) {
    if (folders.empty()) return false;
    for (std::size_t slash = rowPath.find('/'); slash != std::string_view::npos; slash = rowPath.find('/', slash + 1))
        if (folders.contains(rowPath.substr(0, slash + 1))) return true;
    return false;
}

namespace {

// Best effort: what cannot be listed, looked at or opened is left in place without an error.
void RemoveEmptyBelow(const ExcludePatterns& exclude, const fs::FolderHandle& folder, const std::string& relativeFolder,
                      const std::string& shownFolder) {
    // Names are gathered before anything is removed, so the folder does not change while it is
    // being listed.
    std::vector<std::string> names;
    if (!fs::ListFolder(
            folder, [&names](const fs::ListedEntry& entry) { names.emplace_back(entry.Name, entry.NameLength); },
            shownFolder))
        return;
    for (const std::string& name : names) {
        const std::string path = std::string(relativeFolder).append("/").append(name);
        const std::string shown = std::string(shownFolder).append("/").append(name);
        const Result<EntryInfo> info = fs::LookAt(folder, name, shown);
        // An excluded folder stays even when empty, and nothing below it is touched.
        if (!info || info->Kind != EntryKind::Folder || exclude.Excludes(path, true)) continue;
        Result<fs::FolderHandle> inner = fs::OpenFolder(folder, name, fs::FolderUse::List, shown);
        if (!inner) continue;
        // Children go first, so a chain of empty folders "b/c/d" disappears from d upwards in one
        // pass.
        RemoveEmptyBelow(exclude, inner.Value(), path, shown);
        // Not empty: something in it keeps it, and the caller names what.
        static_cast<void>(fs::RemoveFolder(folder, name, shown));
    }
}

}  // namespace

// The given folder itself is not removed, only empty folders below it.
void RemoveEmptyFoldersBelow(const JobContext& job, const fs::FolderHandle& folder, const std::string& relativeFolder,
                             const std::string& shownFolder) {
    RemoveEmptyBelow(ExcludePatterns(job.Settings.ExcludePatterns), folder, relativeFolder, shownFolder);
}

// relativeFolder comes without a trailing slash; one is added here to select the rows below it.
Result<std::optional<KeptEntry>> FindKeptEntry(const JobContext& job, const fs::FolderHandle& folder,
                                               const std::string& relativeFolder, const std::string& shownFolder) {
    const ExcludePatterns exclude(job.Settings.ExcludePatterns);
    const std::map<std::string, bool, std::less<>> marks = MarksBelow(job.Destination, relativeFolder + "/");
    return Searcher{exclude, marks}.In(folder, relativeFolder, shownFolder);
}

}  // namespace vantro::sync
