/*
 * Starts the four jobs and runs each on a worker thread, one at a time. A Start method turns a
 * second job away, checks the folders on the caller's thread and hands the root pairs to Start,
 * which launches Work. Work locks the controls, sends the pairs through the pipeline, unlocks, and
 * for Synchronize performs the end action. Finish then clears running_ and tells the owner. The
 * thread object outlives its job and is joined by the next Start, by Wait or by the destructor.
 */
#include "run/job_runner.h"

#include <chrono>
#include <ctime>

#include "run/run_guards.h"

namespace vantro::run {

// context_ and frame_ are built from parts_, as the parameter has been moved from. Members are
// initialised in declaration order, so parts_ must be declared before both.
JobRunner::JobRunner(JobRunnerParts parts)
    : parts_(std::move(parts)),
      context_{parts_.Settings, parts_.Source, parts_.Destination, parts_.State,
               parts_.Host,     parts_.Texts,  parts_.Logs},
      frame_(parts_.State, parts_.Plan, parts_.Logs, parts_.Host) {}

// A running job is asked to stop first, so that the join waits only until it notices. Destroying a
// thread object that is still joinable would terminate the program.
JobRunner::~JobRunner() {
    if (Running()) parts_.State.RequestStop();
    JoinThreads();
}

std::string JobRunner::Title(Job job) const {
    std::string_view key = "FrmMain.m_BTNSynchronize";
    switch (job) {
        case Job::Analyze:
            key = "FrmMain.m_BTNAnalyze";
            break;
        case Job::CheckAgain:
            key = "FrmMain.m_BTNCheck";
            break;
        case Job::Execute:
            key = "FrmMain.m_BTNExecute";
            break;
        case Job::Synchronize:
            break;
    }
    return "Vantro - " + parts_.Texts.Text(key);
}

StartResult JobRunner::Refuse(const FolderRefusal& refusal) {
    parts_.Host.ShowMessage(refusal.Message, MessageIcon::Warning);
    return {StartOutcome::Refused, refusal.FollowUp};
}

// Checks only that both texts are filled in, not that the folders exist, and leaves the name and
// extension filters alone.
std::optional<FolderRefusal> JobRunner::RequireFolderTexts(const FolderSelection& selection) const {
    // Without a folder a row's path would be taken relative to wherever the program happens to run.
    if (selection.SourceFolder.empty()) {
        return FolderRefusal{parts_.Texts.Text("FrmMain.m_acMNoMaster"), RefusalFollowUp::BrowseSource};
    }
    if (selection.DestinationFolder.empty()) {
        return FolderRefusal{parts_.Texts.Text("FrmMain.m_acMNoSlave"), RefusalFollowUp::BrowseDestination};
    }
    return std::nullopt;
}

StartResult JobRunner::StartAnalyze(const FolderSelection& selection) {
    // This comes before the folder check because that check may write to parts_.Settings, which
    // the worker reads as well.
    if (Running()) return {StartOutcome::Busy};
    if (auto refusal = CheckFolderSelection(selection, FolderCheckMode::Analyze, parts_.Texts, parts_.Settings))
        return Refuse(*refusal);
    return Start(Job::Analyze, {FolderTextPair(selection)});
}

StartResult JobRunner::StartCheckAgain(const FolderSelection& selection) {
    if (Running()) return {StartOutcome::Busy};
    if (auto refusal = RequireFolderTexts(selection)) return Refuse(*refusal);
    parts_.Host.SetTitle(Title(Job::CheckAgain));
    return Start(Job::CheckAgain, {FolderTextPair(selection)});
}

StartResult JobRunner::StartExecute(const FolderSelection& selection) {
    if (Running()) return {StartOutcome::Busy};
    if (auto refusal = RequireFolderTexts(selection)) return Refuse(*refusal);
    return Start(Job::Execute, {FolderTextPair(selection)});
}

StartResult JobRunner::StartSynchronize(const FolderSelection& selection) {
    if (Running()) return {StartOutcome::Busy};
    if (auto refusal = CheckFolderSelection(selection, FolderCheckMode::Synchronize, parts_.Texts, parts_.Settings))
        return Refuse(*refusal);
    return Start(Job::Synchronize, SynchronizePairs(selection));
}

StartResult JobRunner::Start(Job job, std::vector<Roots> pairs) {
    // The worker's own thread cannot wait for itself to end.
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) return {StartOutcome::Busy};
    // Assigning to a std::thread that is still joinable calls std::terminate, so the old worker
    // must be joined before worker_ is reused.
    JoinThreads();  // the previous run has ended; its threads are at their last instructions
    // Set before the thread exists, so the job already counts as running when Start returns.
    running_.store(true);
    frame_.Begin(job, std::time(nullptr));
    // The pairs move into the lambda, so the worker does not depend on this call's locals.
    worker_ = std::thread([this, job, pairs = std::move(pairs)] { Work(job, pairs); });
    return {StartOutcome::Started};
}

void JobRunner::Work(Job job, const std::vector<Roots>& pairs) {
    RunHost& host = parts_.Host;
    RunState& state = parts_.State;
    host.LockControls();
    host.SetTitle(Title(job));
    RunSteps(job, pairs);
    // The summary is shown while the controls are still locked.
    if (job == Job::Analyze || job == Job::CheckAgain) ShowSummaryUnlessStopped();
    host.UnlockControls();
    if (job == Job::Synchronize) {
        const RunOrigin origin = state.AutoExecRun.load() ? RunOrigin::Unattended : RunOrigin::User;
        const EndActionSeams seams{[this] { parts_.Owner.CloseProgram(); }, parts_.StartCommand};
        const EndActionOutcome outcome = RunEndAction(host.EndActionIndex(), origin, seams);
        if (outcome.Taken == EndActionTaken::ShutDownFailed) {
            // The program stays open to say so; the error log keeps it too.
            parts_.Logs.WriteLogEntry(outcome.Failure, LogTarget::Error);
            host.ShowMessage(outcome.Failure, MessageIcon::Error);
        }
    }
    Finish();
}

void JobRunner::RunSteps(Job job, const std::vector<Roots>& pairs) {
    RunState& state = parts_.State;
    PairGuards guards;
    // A watched run leaves the judgement to the person watching.
    guards.RefuseEmptySource = state.AutoExecRun.load();
    PairPipeline pipeline(context_, parts_.Plan, parts_.Steps, std::move(guards));
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        // With three pairs, indexes 0 and 1 are NotLast and 2 is Last; a single pair is Last at
        // once.
        const PairPosition position = index + 1 == pairs.size() ? PairPosition::Last : PairPosition::NotLast;
        const PairResult result = pipeline.Run(job, pairs[index], position);
        // A refusal ends the whole run, leaving later pairs untouched. The flag is read before it
        // is set below, because it tells whether a guard has already shown its message.
        if (result.Outcome == PairOutcome::Refused) {
            // The trees overlap: said as the execution would say it; a guard has said it already.
            if (!state.GuardRefused.load()) {
                parts_.Host.SetStatus(result.Refusal);
                parts_.Host.ShowMessage(result.Refusal, MessageIcon::Error);
            }
            // An unattended run ends with the status of a refusal either way.
            state.GuardRefused.store(true);
            return;
        }
        // A stop request between two pairs keeps the next one from starting.
        if (state.Stopped()) break;
    }
}

void JobRunner::ShowSummaryUnlessStopped() {
    if (parts_.Settings.ShowReport && !parts_.State.Stopped()) parts_.Host.ShowResultSummary();
}

// The order matters: the frame ends before running_ is cleared, so a new Start cannot begin it
// again too early, and the owner is told last, when the runner is no longer busy.
void JobRunner::Finish() {
    frame_.End();
    running_.store(false);
    parts_.Owner.RunEnded();
}

void JobRunner::Wait() {
    // On the worker itself this returns at once, since a thread cannot join itself.
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) return;
    JoinThreads();
}

void JobRunner::JoinThreads() {
    if (worker_.joinable()) {
        if (worker_.get_id() == std::this_thread::get_id()) {
            // Reached when the worker itself tears the runner down: joining would fail, and a
            // joinable thread object must not be destroyed.
            worker_.detach();
        } else {
            worker_.join();
        }
    }
    frame_.Join();
}

}  // namespace vantro::run
