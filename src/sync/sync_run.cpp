#include "sync/sync_run.h"

#include "sync/plan_phase.h"

namespace vantro {

namespace {

// The end-of-run message on the status line, and for the last pair with ShowReport in a message box.
void ReportEnd(JobContext& job, PairPosition position) {
    const std::string elapsed = job.State.ElapsedText();
    const int notCopied = job.State.NotCopiedCount.load();
    const int notDeleted = job.State.NotDeletedCount.load();
    std::string message;
    MessageIcon icon = MessageIcon::Information;
    if (job.State.Stopped()) {
        message = FormatText(job.Texts, "FrmMain.m_acMSynchronizationStopped", elapsed);
    } else if (notCopied == 0 && notDeleted == 0) {
        message = FormatText(job.Texts, "FrmMain.m_acMSynchronizationDone", elapsed);
    } else {
        message = FormatText(job.Texts, "FrmMain.m_acMSynchronizationFailed", notCopied, notDeleted, elapsed);
        icon = MessageIcon::Error;
    }
    if (!job.State.Stopped() && job.Settings.ShowReport && position == PairPosition::Last) {
        job.Host.ShowMessage(message, icon);
    }
    job.Host.SetStatus(message);
}

}  // namespace

void ExecutePlan(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot,
                 PairPosition position) {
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
