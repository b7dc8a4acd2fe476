#include "sync/sync_run.h"

#include "sync/plan_phase.h"

namespace vantro {

namespace {

constexpr std::string_view kCopyHeader =
    "\r\nResult of folder syncronization\r\n------------------------------------------\r\n";

// The end-of-run message on the status line, and for the last pair with ShowReport in a message box.
void ReportEnd(JobContext& job, PairPosition position) {
    const EndMessage end = SyncEndMessage(job);
    if (!job.State.Stopped() && job.Settings.ShowReport && position == PairPosition::Last) {
        job.Host.ShowMessage(end.Text, end.Icon);
    }
    job.Host.SetStatus(end.Text);
}

}  // namespace

void WriteCopyHeader(JobContext& job) {
    job.Log.WriteLogEntry(kCopyHeader, LogTarget::Activity);
}

EndMessage SyncEndMessage(const JobContext& job) {
    const std::string elapsed = job.State.ElapsedText();
    const int notCopied = job.State.NotCopiedInAll();
    const int notDeleted = job.State.NotDeletedInAll();
    if (job.State.Stopped()) return {FormatText(job.Texts, "FrmMain.m_acMSynchronizationStopped", elapsed)};
    if (notCopied == 0 && notDeleted == 0) return {FormatText(job.Texts, "FrmMain.m_acMSynchronizationDone", elapsed)};
    return {FormatText(job.Texts, "FrmMain.m_acMSynchronizationFailed", notCopied, notDeleted, elapsed),
            MessageIcon::Error};
}

void ExecutePlan(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot,
                 PairPosition position) {
    if (job.State.Stopped()) {
        WriteCopyHeader(job);
        ReportEnd(job, position);
        return;
    }
    plan::PlanCall call{job, sourceRoot, destinationRoot};
    using Phase = plan::PhaseEnd (*)(plan::PlanCall&);
    const Phase copyFirst[] = {&plan::RunCopyPhase, &plan::RunDeletePhase};
    const Phase deleteFirst[] = {&plan::RunDeletePhase, &plan::RunCopyPhase};
    for (const Phase phase : job.Settings.CopyFirst ? copyFirst : deleteFirst) {
        // A Cancel answer ends the call at once, without an end-of-run message.
        if (phase(call) == plan::PhaseEnd::Cancelled) return;
        if (job.State.Stopped()) break;
    }
    ReportEnd(job, position);
}

}  // namespace vantro
