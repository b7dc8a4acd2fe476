#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/folder_selection.h"
#include "engine/job_context.h"
#include "run/end_action.h"
#include "run/folder_check.h"
#include "run/folder_pairs.h"
#include "run/job_owner.h"
#include "run/job_steps.h"
#include "run/layer_names.h"
#include "run/pair_pipeline.h"
#include "run/run_frame.h"
#include "run/run_guards.h"
#include "sync/run_logs.h"

namespace vantro::run {

// Everything a runner works with; the owner keeps each piece alive longer than the runner.
struct JobRunnerParts {
    SyncSettings& Settings;
    FolderCatalogue& Source;
    FolderCatalogue& Destination;
    // What the comparison made of the two catalogues; it stays with them for a later Execute.
    PairPlan& Plan;
    RunState& State;
    RunHost& Host;
    const TextLookup& Texts;
    RunLogs& Logs;
    JobOwner& Owner;
    // How the end action runs the shutdown: RunCommandAndWait in the program, a recorder in tests.
    CommandStarter StartCommand;
    JobSteps Steps = StandardJobSteps();
};

enum class StartOutcome {
    Started,
    Refused,  // the folder check said no; its warning has been shown
    Busy,     // a run is still active
};

struct [[nodiscard]] StartResult {
    StartOutcome Outcome = StartOutcome::Started;
    RefusalFollowUp FollowUp = RefusalFollowUp::None;  // for a refusal: what the window does next
};

// The four job buttons as runs: each start returns at once, with the work on a worker thread of its
// own and the elapsed clock (the run framing's) on another. There is never more than one run. The
// starts, Wait and the destructor belong to the owner's thread; the host and the owner are called
// from the worker and the clock. Stop is RunState::RequestStop, from any thread.
class JobRunner {
public:
    explicit JobRunner(JobRunnerParts parts);
    // A run still active is stopped and waited for.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Each takes the folder controls as they are at the click; the run works on that selection.
    StartResult StartAnalyze(const FolderSelection& selection);
    StartResult StartCheckAgain(const FolderSelection& selection);
    StartResult StartExecute(const FolderSelection& selection);
    StartResult StartSynchronize(const FolderSelection& selection);

    // From the start until the worker's last step.
    [[nodiscard]] bool Running() const { return running_.load(); }
    // Returns when both threads of the current (or last) run have ended.
    void Wait();
    // Whether the last run ended with entries not copied or not deleted, held back ones included.
    [[nodiscard]] bool LeftUndone() const {
        return NotCopiedInAll(parts_.State, parts_.Plan) > 0 || NotDeletedInAll(parts_.State, parts_.Plan) > 0;
    }

private:
    using Job = PairJob;

    StartResult Refuse(const FolderRefusal& refusal);
    [[nodiscard]] std::optional<FolderRefusal> RequireFolderTexts(const FolderSelection& selection) const;
    StartResult Start(Job job, std::vector<Roots> pairs);
    void Work(Job job, const std::vector<Roots>& pairs);
    void RunSteps(Job job, const std::vector<Roots>& pairs);
    void ShowSummaryUnlessStopped();
    void Finish();
    void JoinThreads();
    [[nodiscard]] std::string Title(Job job) const;

    JobRunnerParts parts_;
    JobContext context_;
    std::atomic<bool> running_{false};
    RunFrame frame_;
    std::thread worker_;
};

}  // namespace vantro::run
