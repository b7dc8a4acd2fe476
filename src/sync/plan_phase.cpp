/*
 * Shows a phase's progress, settles whether an entry is carried out by asking the user or going by
 * an earlier answer, and writes failures and activity to the logs. The phases share one PlanCall:
 * a yes-to-all given in one holds for the others, and the folders noted here wait in it for the
 * later pass over their times.
 */
#include "sync/plan_phase.h"

#include <fmt/printf.h>

#include "fs/held_chain.h"

namespace vantro::sync {

PhaseProgress::PhaseProgress(JobContext& job, std::string_view prefixKey, std::size_t total)
    : job_(job), prefix_(job.Texts.Text(prefixKey)), total_(total) {
    job_.State.SetStatusPrefix(prefix_);
    job_.Host.SetProgressRange(total_);
    job_.Host.SetProgressPosition(0);
}

void PhaseProgress::Reached(std::string_view relativePath) {
    // Counted before it is shown, so the first of three entries reads [1/3].
    ++done_;
    job_.Host.SetProgressPosition(done_);
    // Arguments only, never a format taken from a text: a name with "%" in it stays as it is.
    job_.Host.SetStatus(fmt::sprintf("%s [%d/%d]: %s ", prefix_, done_, total_, std::string(relativePath)));
}

bool PhaseConfirmation::WillAsk() const {
    return !call_.YesToAll && call_.Job.Host.AskOperationChecked();
}

EntryDecision PhaseConfirmation::Decide(const std::string& path) {
    if (WillAsk()) {
        lastAnswer_ = call_.Job.Host.Confirm(FormatText(call_.Job.Texts, questionKey_, path));
        // The answer stays in lastAnswer_, so Answered would give Skip from now on, not Cancel.
        if (lastAnswer_ == ConfirmAnswer::Cancel) return EntryDecision::Cancel;
        if (lastAnswer_ == ConfirmAnswer::YesToAll) call_.YesToAll = true;
    }
    return Answered();
}

// Before any question lastAnswer_ is Yes, so a phase that never asks carries out everything.
EntryDecision PhaseConfirmation::Answered() const {
    if (call_.YesToAll || lastAnswer_ == ConfirmAnswer::Yes) return EntryDecision::CarryOut;
    return EntryDecision::Skip;
}

void LogFailure(JobContext& job, const RunFailure& failure) {
    job.Log.WriteFailure(failure);
    job.Log.WriteLogEntry(FailureLine(failure), LogTarget::Activity);
}

void LogEntryFailure(JobContext& job, const RunFailure& failure) {
    job.Log.WriteEntryFailure(failure);
    job.Log.WriteLogEntry(FailureLine(failure), LogTarget::Activity);
}

void LogActivity(JobContext& job, const std::string& line) {
    job.Log.WriteLogEntry(line, LogTarget::Activity);
}

// For "a/b/c.txt" this notes "a/b" and "a"; for the folder "a/b/" only "a".
void NoteChangedEntry(PlanCall& call, std::string_view relativePath) {
    std::string_view folder = relativePath;
    if (folder.ends_with('/')) folder.remove_suffix(1);
    // The root's own times only where the plan lists them: FAT keeps none for its root.
    for (folder = fs::FolderPartOf(folder); !folder.empty(); folder = fs::FolderPartOf(folder))
        call.FoldersToTime.emplace(folder);
}

// Takes the folder itself, not those above it; "" notes the root.
void NoteFolderToTime(PlanCall& call, std::string_view relativeFolder) {
    if (relativeFolder.ends_with('/')) relativeFolder.remove_suffix(1);
    call.FoldersToTime.emplace(relativeFolder);
}

void WriteAttributeWarnings(PlanCall& call) {
    for (const KeptInPart& warning : call.Refusals.NewWarnings()) {
        RunFailure failure =
            FailureAt(FailureKind::KeptInPart, CaptionSide::Destination, call.Pair.Destination, warning.Path);
        failure.Reason = warning.Said;
        call.Job.Log.WriteFailure(failure);
        LogActivity(call.Job, FailureLine(failure));
    }
}

}  // namespace vantro::sync
