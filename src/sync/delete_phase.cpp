// The delete phase: every marked destination row is removed, directly or into the trash.
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "fs/held_chain.h"
#include "fs/relative_path.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/folder_replacement.h"
#include "sync/plan_phase.h"
#include "sync/tree_sides.h"

namespace vantro::sync {

namespace {

// The destination root's own row, and rows that would climb out of it, are never touched.
bool MayTouch(const FileEntry& entry) {
    if (entry.IsFolder() && entry.RelativePath.find_first_not_of('/') == std::string::npos) return false;
    return IsConfinedRelativePath(entry.RelativePath);
}

// Whether folder lies below keep ("" is the root).
bool Below(std::string_view folder, std::string_view keep) {
    if (keep.empty()) return !fs::LastNameOf(folder).empty();
    return folder.size() > keep.size() && folder.starts_with(keep) && folder[keep.size()] == '/';
}

// Whether the source has a folder at a destination folder's path; one that cannot be examined may.
bool SourceMayHaveFolder(TreeSides& sides, std::string_view folder) {
    Result<fs::HeldChain*> chain = sides.Source();
    if (!chain) return true;
    const Result<const fs::FolderHandle*> parent = chain.Value()->ParentOf(folder, fs::MissingFolders::Fail);
    if (!parent) return parent.Error().Code != ENOENT && parent.Error().Code != ENOTDIR;
    const Result<EntryInfo> entry = fs::LookAt(*parent.Value(), fs::LastNameOf(folder), sides.SourceShown(folder));
    return !entry || entry->Kind == EntryKind::Folder;
}

// Folders left empty go too, but only below keep, the destination root for the phase: the root and
// what lies above it belong to the user, and a removed root would fail the next run's folder check.
// Where empty folders are compared, one the source has at its path stays: the mirror holds it, and
// the next comparison would only add it again.
void PruneEmptyFolders(PlanCall& call, TreeSides& sides, fs::HeldChain& chain, std::string_view folder,
                       std::string_view keep) {
    for (std::string_view current = folder; Below(current, keep); current = fs::FolderPartOf(current)) {
        if (call.Job.Settings.EmptyFolders && SourceMayHaveFolder(sides, current)) return;
        const Result<const fs::FolderHandle*> parent = chain.ParentOf(current, fs::MissingFolders::Fail);
        if (!parent) return;
        if (!fs::RemoveFolder(*parent.Value(), fs::LastNameOf(current), chain.Shown(current))) return;
    }
}

Status RemoveEntry(PlanCall& call, TreeSides& sides, const FileEntry& entry, std::string_view keep) {
    const SyncSettings& settings = call.Job.Settings;
    const std::string shown = sides.DestinationShown(entry.RelativePath);
    if (!MayTouch(entry)) return OsError{EINVAL, "confine", shown};
    Result<fs::HeldChain*> chain = sides.Destination();
    if (!chain) return chain.Error();
    const std::string_view path = entry.RelativePath;
    const Result<const fs::FolderHandle*> parent = chain.Value()->ParentOf(path, fs::MissingFolders::Fail);
    if (!parent) return parent.Error();
    fs::CallReachedHook(path);
    const EntryPlace place{parent.Value(), fs::LastNameOf(path), shown};
    const WriteProtection protection = settings.IgnoreProtection ? WriteProtection::Ignore : WriteProtection::Respect;
    const std::string_view folder = fs::FolderPartOf(path);
    const auto remove = [&]() -> Status {
        // Folders never go to the trash; only an empty one is removed.
        if (entry.IsFolder()) return fs::RemoveFolder(*place.Folder, place.Name, shown);
        if (settings.Recycle) return RecycleEntry(place, chain.Value()->Shown(folder), protection);
        return DeleteEntry(place, protection);
    };
    Status removed = remove();
    // A folder the mirror made read-only for its owner gives up what the source no longer has.
    if (!removed && removed.Error().Code == EACCES &&
        OpenUpFolder(call, *place.Folder, folder, chain.Value()->Shown(folder)))
        removed = remove();
    PruneEmptyFolders(call, sides, *chain.Value(), fs::FolderPartOf(path), keep);
    return removed;
}

}  // namespace

RowDeletion DeleteMarkedRow(PlanCall& call, TreeSides& sides, PhaseConfirmation& confirmation, std::size_t row,
                            std::string_view keep) {
    JobContext& job = call.Job;
    const FileEntry entry = job.Destination.GetRow(row);
    const std::string path = call.Pair.Destination + entry.RelativePath;
    const bool recycle = job.Settings.Recycle;

    const EntryDecision decision = confirmation.Decide(path);
    if (decision == EntryDecision::Cancel) return RowDeletion::Cancelled;
    if (decision == EntryDecision::Skip) return RowDeletion::Kept;

    const Status removed = RemoveEntry(call, sides, entry, keep);
    if (removed) {
        job.Host.EntryCarriedOut({CarriedOutEntry::Operation::Delete, entry.RelativePath, true, nullptr, 0});
        job.Destination.RemoveRow(row);
        NoteChangedEntry(call, entry.RelativePath);
        LogActivity(job, path + (recycle ? " - sucessfully recycled" : " - sucessfully removed"));
        return RowDeletion::Removed;
    }
    const RunFailure failure =
        EntryFailure(recycle ? FailureKind::Recycle : FailureKind::Remove, CaptionSide::Destination,
                     call.Pair.Destination, entry.RelativePath, removed.Error());
    job.Host.EntryCarriedOut({CarriedOutEntry::Operation::Delete, entry.RelativePath, false, &failure, 0});
    job.State.NotDeletedCount.fetch_add(1);
    LogEntryFailure(job, failure);
    return RowDeletion::Kept;
}

PhaseEnd RunDeletePhase(PlanCall& call) {
    JobContext& job = call.Job;
    // The rows of folders that a file or link replaces go with that copy, after it checked its source.
    const std::set<std::string, std::less<>> givingWay = FoldersGivingWay(job, call.Plan.Notes);
    std::size_t total = job.Destination.CountMarked();
    if (!givingWay.empty()) {
        for (const MarkedRow& marked : job.Destination.MarkedRows())
            if (BelongsToAny(marked.Row.RelativePath, givingWay)) --total;
    }
    PhaseConfirmation confirmation(call, "FrmMain.m_acMDeleteConfirm");
    PhaseProgress progress(job, "FrmMain.m_acMDeletingSlave", total);
    TreeSides sides(job, call.Pair);

    std::size_t row = 0;
    while (row < job.Destination.Count() && !job.State.Stopped()) {
        const FileEntry entry = job.Destination.GetRow(row);
        if (!entry.Marked || BelongsToAny(entry.RelativePath, givingWay)) {
            ++row;
            continue;
        }
        progress.Reached(entry.RelativePath);
        const RowDeletion deleted = DeleteMarkedRow(call, sides, confirmation, row, "");
        if (deleted == RowDeletion::Cancelled) return PhaseEnd::Cancelled;
        // A removed row's place is taken by the next one, looked at next.
        if (deleted == RowDeletion::Kept) ++row;
    }
    return PhaseEnd::Completed;
}

}  // namespace vantro::sync
