// The delete phase: every marked destination row is removed, directly or into the trash.
#include "sync/confined_path.h"
#include "sync/file_operations.h"
#include "sync/plan_phase.h"

namespace vantro::plan {

namespace {

enum class RemoveOutcome { Removed, Failed, Refused };

std::string ParentText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Rows that would reach outside the destination, or the destination root itself, are never touched.
bool MayTouch(ConfinedRoot& destinationRoot, const FileEntry& entry) {
    if (entry.IsFolder() && entry.RelativePath.find_first_not_of('/') == std::string::npos) return false;
    const WalkEnd end = entry.IsFolder() ? WalkEnd::ThroughLastComponent : WalkEnd::BeforeLastComponent;
    return destinationRoot.Check(entry.RelativePath, end).Ok();
}

RemoveOutcome RemoveEntry(PlanCall& call, ConfinedRoot& confined, const FileEntry& entry, const std::string& path) {
    const SyncSettings& settings = call.Job.Settings;
    if (!MayTouch(confined, entry)) return RemoveOutcome::Refused;
    const WriteProtection protection = settings.IgnoreProtection ? WriteProtection::Ignore : WriteProtection::Respect;
    Status removed;
    if (entry.IsFolder()) {
        // Folders never go to the trash; only an empty one is removed.
        removed = RemoveFolders(path, FolderScope::DeepestOnly, call.DestinationRoot);
    } else if (settings.Recycle) {
        removed = RecycleFile(path, protection);
    } else {
        removed = ShellDeleteFile(path, protection);
    }
    // Folders left empty go too, but only below the destination root: the root and what lies above
    // it belong to the user, and a removed root would fail the next run's folder check.
    const std::string pruneFrom = entry.IsFolder() ? path : ParentText(path);
    static_cast<void>(RemoveFolders(pruneFrom, FolderScope::AllAncestors, call.DestinationRoot));
    return removed ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

}  // namespace

PhaseEnd RunDeletePhase(PlanCall& call) {
    JobContext& job = call.Job;
    PhaseConfirmation confirmation(call, "FrmMain.m_acMDeleteConfirm");
    PhaseProgress progress(job, "FrmMain.m_acMDeletingSlave", job.Destination.CountMarked());
    const bool recycle = job.Settings.Recycle;
    ConfinedRoot confined(call.DestinationRoot);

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

        if (RemoveEntry(call, confined, entry, path) == RemoveOutcome::Removed) {
            // The row that moves into this place is looked at next.
            job.Destination.RemoveRow(row);
            LogActivity(job, path + (recycle ? " - sucessfully recycled" : " - sucessfully removed"));
        } else {
            job.State.NotDeletedCount.fetch_add(1);
            LogFailure(job, path + (recycle ? " - FAILED to recycle" : " - FAILED to remove"));
            ++row;
        }
    }
    return PhaseEnd::Completed;
}

}  // namespace vantro::plan
