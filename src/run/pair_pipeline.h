#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_context.h"
#include "engine/log_sink.h"
#include "run/folder_pairs.h"
#include "run/job_steps.h"
#include "run/layer_names.h"
#include "run/run_guards.h"
#include "sync/sync_run.h"

namespace vantro::run {

enum class PairJob { Analyze, CheckAgain, Execute, Synchronize };

// What a front end decides for the runs it starts; the pipeline applies it the same way for all.
struct PairGuards {
    // A plan that deletes while the source holds no file is refused (runs nobody watches).
    bool RefuseEmptySource = false;
    // A plan that deletes more entries than this is refused.
    std::optional<std::uint64_t> MostDeletions;
    // The plan is printed where a refusal can point to it (not so for a quiet sync).
    bool PlanShown = true;
    // When the job asks before each operation and nobody can answer, a plan with operations is refused.
    std::function<bool()> NobodyToAsk;
    // How a root is named in a refusal.
    std::function<std::string(std::string_view)> Shown = [](std::string_view root) { return std::string(root); };
    // Where a refusal is written (the error log); the run's own log when unset.
    LogSink* RefusalLog = nullptr;
};

enum class PairOutcome { Completed, Refused };

struct PairResult {
    PairOutcome Outcome = PairOutcome::Completed;
    std::string Refusal;  // the text of a refusal
};

// Carries one folder pair through scan, comparison and execution, with the guards in one place:
// the trees must not overlap, and the front end's guards must let the plan through. Both front ends
// call it, pair after pair; the window's job runner is the threads and the clock around it.
class PairPipeline {
public:
    PairPipeline(JobContext& job, const JobSteps& steps, PairGuards guards);

    // planMade runs between the comparison and the guards when the run was not stopped (vantro-cli
    // prints the plan there).
    [[nodiscard]] PairResult Run(PairJob job, const FolderPair& pair, PairPosition position,
                                 const std::function<void()>& planMade = {});

private:
    [[nodiscard]] std::optional<std::string> GuardRefusal(const FolderPair& pair) const;
    [[nodiscard]] std::optional<std::string> MountRefusal(const FolderPair& pair) const;
    PairResult Refuse(std::string text);
    PairResult RefuseMeeting(std::string text);

    JobContext& job_;
    const JobSteps& steps_;
    PairGuards guards_;
    // The pairs of a folder list carried out so far, for what a later refusal says.
    std::vector<ShownPair> carriedOut_;
};

}  // namespace vantro::run
