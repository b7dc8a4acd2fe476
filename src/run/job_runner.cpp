#include "run/job_runner.h"

#include <chrono>
#include <ctime>

#include "run/run_guards.h"

namespace vantro::run {

JobRunner::JobRunner(JobRunnerParts parts)
    : parts_(std::move(parts)), context_{parts_.Settings, parts_.Source, parts_.Destination, parts_.State,
                                         parts_.Host,     parts_.Texts,  parts_.Logs} {}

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

StartResult JobRunner::Start(Job job, std::vector<FolderPair> pairs) {
    // The worker's own thread cannot wait for itself to end.
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) return {StartOutcome::Busy};
    JoinThreads();  // the previous run has ended; its threads are at their last instructions
    RunState& state = parts_.State;
    state.StopFlag.store(false);
    state.Roots.Forget();
    const std::time_t now = std::time(nullptr);
    parts_.Logs.BeginRunLogs(now);
    state.RunStartTime.store(static_cast<std::int64_t>(now));
    running_.store(true);
    clock_ = std::thread(&JobRunner::RunClock, this);
    worker_ = std::thread([this, job, pairs = std::move(pairs)] { Work(job, pairs); });
    return {StartOutcome::Started};
}

void JobRunner::Work(Job job, const std::vector<FolderPair>& pairs) {
    RunHost& host = parts_.Host;
    RunState& state = parts_.State;
    host.LockControls();
    if (job == Job::Execute || job == Job::Synchronize) {
        state.NotCopiedCount.store(0);
        state.NotDeletedCount.store(0);
    }
    // What a comparison held back belongs to its catalogues: an Execute reports what came before it.
    if (job != Job::Execute) {
        state.HeldBackCopies.store(0);
        state.HeldBackDeletions.store(0);
    }
    state.GuardRefused.store(false);
    host.SetTitle(Title(job));
    RunSteps(job, pairs);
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
    state.StopFlag.store(true);
    Finish();
}

void JobRunner::RunSteps(Job job, const std::vector<FolderPair>& pairs) {
    RunState& state = parts_.State;
    PairGuards guards;
    // A watched run leaves the judgement to the person watching.
    guards.RefuseEmptySource = state.AutoExecRun.load();
    PairPipeline pipeline(context_, parts_.Steps, std::move(guards));
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        const PairPosition position = index + 1 == pairs.size() ? PairPosition::Last : PairPosition::NotLast;
        const PairResult result = pipeline.Run(job, pairs[index], position);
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
        if (state.Stopped()) break;
    }
}

void JobRunner::ShowSummaryUnlessStopped() {
    if (parts_.Settings.ShowReport && !parts_.State.Stopped()) parts_.Host.ShowResultSummary();
}

void JobRunner::RunClock() {
    RunState& state = parts_.State;
    // The first refresh comes at once, even when a short run has already ended by now.
    do {
        // Not under the lock: the host may hand the text to its own thread and wait for it.
        parts_.Host.SetElapsedText(state.ElapsedText());
        std::unique_lock lock(clockMutex_);
        clockWake_.wait_for(lock, std::chrono::seconds(1), [this, &state] { return state.Stopped() || !running_; });
    } while (!state.Stopped());
}

void JobRunner::Finish() {
    {
        // Under the clock's lock, so the clock cannot miss the wake-up between its test and its wait.
        std::lock_guard lock(clockMutex_);
        running_.store(false);
    }
    clockWake_.notify_all();
    parts_.Owner.RunEnded();
}

void JobRunner::Wait() {
    if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) return;
    JoinThreads();
}

void JobRunner::JoinThreads() {
    const auto self = std::this_thread::get_id();
    for (std::thread* thread : {&worker_, &clock_}) {
        if (!thread->joinable()) continue;
        if (thread->get_id() == self) {
            thread->detach();
        } else {
            thread->join();
        }
    }
}

}  // namespace vantro::run
