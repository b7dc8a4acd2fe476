#include "sync/sync_run.h"

#include <utility>

#include "fs/held_chain.h"
#include "sync/entry_place.h"
#include "sync/linked_names.h"
#include "sync/plan_phase.h"
#include "sync/stale_copy_sweep.h"
#include "sync/tree_sides.h"

namespace vantro::sync {

namespace {

constexpr std::string_view kCopyHeader =
    "\r\nResult of folder syncronization\r\n------------------------------------------\r\n";

// The end-of-run message on the status line, and for the last pair with ShowReport in a message box.
void ReportEnd(JobContext& job, const PairPlan& plan, PairPosition position) {
    const EndMessage end = SyncEndMessage(job, plan);
    if (!job.State.Stopped() && job.Settings.ShowReport && position == PairPosition::Last) {
        job.Host.ShowMessage(end.Text, end.Icon);
    }
    job.Host.SetStatus(end.Text);
}

// Temporary copies that runs killed part way left in the folders the scan walked; a file that some
// other run is still writing is locked and stays.
void RemoveTemporaryLeftovers(JobContext& job, const Roots& roots, PairPlan& plan) {
    const std::vector<std::string> leftovers = std::exchange(plan.TemporaryLeftovers, {});
    if (leftovers.empty()) return;
    TreeSides sides(job, roots);
    Result<fs::HeldChain*> chain = sides.Destination();
    if (!chain) return;
    for (const std::string& leftover : leftovers) {
        const Result<const fs::FolderHandle*> folder = chain.Value()->ParentOf(leftover, fs::MissingFolders::Fail);
        if (!folder) continue;
        static_cast<void>(RemoveTemporaryLeftover(
            EntryPlace{folder.Value(), fs::LastNameOf(leftover), sides.DestinationShown(leftover)}));
    }
}

// Everything the phases wrote goes to the device before the end is reported, so "done" means the
// copies survive a power cut. A failure says some write never arrived: the run does not end done.
void FlushDestination(JobContext& job, const Roots& roots) {
    if (job.Settings.Flush == Durability::NoFlush) return;
    TreeSides sides(job, roots);
    Result<fs::HeldChain*> chain = sides.Destination();
    if (!chain) return;  // never opened: nothing was written there
    const Result<const fs::FolderHandle*> root = chain.Value()->FolderAt("", fs::MissingFolders::Fail);
    if (!root) return;
    if (Status flushed = fs::FlushFileSystem(*root.Value(), chain.Value()->RootText()); !flushed) {
        job.State.NotCopiedCount.fetch_add(1);
        RunFailure failure = FailureAt(FailureKind::WriteToDevice, CaptionSide::Destination, chain.Value()->RootText(),
                                       chain.Value()->RootText());
        failure.Error = flushed.Error();
        LogFailure(job, failure);
    }
}

}  // namespace

void WriteCopyHeader(JobContext& job) {
    job.Log.WriteLogHeading(kCopyHeader, LogTarget::Activity);
}

EndMessage SyncEndMessage(const JobContext& job, const PairPlan& plan) {
    const std::string elapsed = job.State.ElapsedText();
    const int notCopied = NotCopiedInAll(job.State, plan);
    const int notDeleted = NotDeletedInAll(job.State, plan);
    if (job.State.Stopped()) return {FormatText(job.Texts, "FrmMain.m_acMSynchronizationStopped", elapsed)};
    if (notCopied == 0 && notDeleted == 0) return {FormatText(job.Texts, "FrmMain.m_acMSynchronizationDone", elapsed)};
    return {FormatText(job.Texts, "FrmMain.m_acMSynchronizationFailed", notCopied, notDeleted, elapsed),
            MessageIcon::Error};
}

void ExecutePlan(JobContext& job, const Roots& roots, PairPlan& plan, PairPosition position) {
    if (job.State.Stopped()) {
        WriteCopyHeader(job);
        ReportEnd(job, plan, position);
        return;
    }
    RemoveTemporaryLeftovers(job, roots, plan);
    PlanCall call{job, roots, plan, false, {}, {}, {}, {}, {}};
    using Phase = PhaseEnd (*)(PlanCall&);
    const Phase copyFirst[] = {&RunCopyPhase, &RunDeletePhase};
    const Phase deleteFirst[] = {&RunDeletePhase, &RunCopyPhase};
    for (const Phase phase : job.Settings.CopyFirst ? copyFirst : deleteFirst) {
        // A Cancel answer ends the call at once, without an end-of-run message.
        if (phase(call) == PhaseEnd::Cancelled) {
            GiveBackFolderBits(call);
            FlushDestination(job, roots);
            return;
        }
        if (job.State.Stopped()) break;
    }
    if (!job.State.Stopped()) {
        RunLinkUpdates(call);
        static_cast<void>(RunAttributePhase(call));
        MirrorFolderTimes(call);
        WriteAttributeWarnings(call);
    }
    GiveBackFolderBits(call);
    FlushDestination(job, roots);
    ReportEnd(job, plan, position);
}

}  // namespace vantro::sync
