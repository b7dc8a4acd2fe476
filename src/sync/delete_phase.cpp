// The delete phase: every marked destination row is removed, directly or into the trash.
#include <cerrno>
#include <cstring>

#include "fs/held_chain.h"
#include "fs/relative_path.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/plan_phase.h"
#include "sync/tree_sides.h"

namespace vantro::plan {

namespace {

// The destination root's own row, and rows that would climb out of it, are never touched.
bool MayTouch(const FileEntry& entry) {
    if (entry.IsFolder() && entry.RelativePath.find_first_not_of('/') == std::string::npos) return false;
    return IsConfinedRelativePath(entry.RelativePath);
}

// Folders left empty go too, but only below the destination root: the root and what lies above it
// belong to the user, and a removed root would fail the next run's folder check.
void PruneEmptyFolders(fs::HeldChain& chain, std::string_view folder) {
    for (std::string_view current = folder; !fs::LastNameOf(current).empty(); current = fs::FolderPartOf(current)) {
        const Result<const fs::FolderHandle*> parent = chain.ParentOf(current, fs::MissingFolders::Fail);
        if (!parent) return;
        if (!fs::RemoveFolder(*parent.Value(), fs::LastNameOf(current), chain.Shown(current))) return;
    }
}

Status RemoveEntry(PlanCall& call, TreeSides& sides, const FileEntry& entry) {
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
    Status removed;
    if (entry.IsFolder()) {
        // Folders never go to the trash; only an empty one is removed.
        removed = fs::RemoveFolder(*place.Folder, place.Name, shown);
    } else if (settings.Recycle) {
        removed = RecycleEntry(place, chain.Value()->Shown(fs::FolderPartOf(path)), protection);
    } else {
        removed = DeleteEntry(place, protection);
    }
    PruneEmptyFolders(*chain.Value(), fs::FolderPartOf(path));
    return removed;
}

}  // namespace

PhaseEnd RunDeletePhase(PlanCall& call) {
    JobContext& job = call.Job;
    PhaseConfirmation confirmation(call, "FrmMain.m_acMDeleteConfirm");
    PhaseProgress progress(job, "FrmMain.m_acMDeletingSlave", job.Destination.CountMarked());
    const bool recycle = job.Settings.Recycle;
    TreeSides sides(job, call.SourceRoot, call.DestinationRoot);

    std::size_t row = 0;
    while (row < job.Destination.Count() && !job.State.Stopped()) {
        const FileEntry entry = job.Destination.GetRow(row);
        if (!entry.Marked) {
            ++row;
            continue;
        }
        progress.Reached(entry.RelativePath);
        const std::string path = call.DestinationRoot + entry.RelativePath;

        const EntryDecision decision = confirmation.Decide(path);
        if (decision == EntryDecision::Cancel) return PhaseEnd::Cancelled;
        if (decision == EntryDecision::Skip) {
            ++row;
            continue;
        }

        const Status removed = RemoveEntry(call, sides, entry);
        const char* reason = removed ? nullptr : strerrordesc_np(removed.Error().Code);
        job.Host.EntryCarriedOut({CarriedOutEntry::Operation::Delete, entry.RelativePath, removed.Ok(),
                                  removed ? std::string_view() : std::string_view(reason ? reason : "unknown error"),
                                  0});
        if (removed) {
            // The row that moves into this place is looked at next.
            job.Destination.RemoveRow(row);
            LogActivity(job, path + (recycle ? " - sucessfully recycled" : " - sucessfully removed"));
        } else {
            job.State.NotDeletedCount.fetch_add(1);
            LogEntryFailure(
                job, WithReason(path + (recycle ? " - FAILED to recycle" : " - FAILED to remove"), removed.Error()));
            ++row;
        }
    }
    return PhaseEnd::Completed;
}

}  // namespace vantro::plan
