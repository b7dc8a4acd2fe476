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

// How one pair ended. Cancelled: a question was answered Cancel (only vantro-cli goes on to tell it).
enum class PairOutcome { Completed, Cancelled, Refused };

struct PairResult {
    PairOutcome Outcome = PairOutcome::Completed;
    std::string Refusal;  // the text of a refusal
};

// Carries one folder pair through scan, comparison and execution, with the guards in one place:
// the trees must not overlap, and the front end's guards must let the plan through. Both front ends
// call it, pair after pair, inside the one run framing (run_frame.h). The scan's report goes to the
// comparison, which fills plan (the one beside the catalogues); the execution takes the plan.
class PairPipeline {
public:
    PairPipeline(JobContext& job, PairPlan& plan, const JobSteps& steps, PairGuards guards);

    // The pair's roots are opened by its first step that needs them and closed when it ends.
    // planMade runs between the comparison and the guards when the run was not stopped (vantro-cli
    // prints the plan there).
    [[nodiscard]] PairResult Run(PairJob job, const Roots& roots, PairPosition position,
                                 const std::function<void()>& planMade = {});

private:
    [[nodiscard]] PairResult Compare(PairJob job, const Roots& roots, PairPosition position,
                                     const std::function<void()>& planMade);
    [[nodiscard]] std::optional<std::string> GuardRefusal(const Roots& roots) const;
    [[nodiscard]] std::optional<std::string> MeetingRefusal(const Roots& roots) const;
    PairResult Refuse(std::string text);
    PairResult RefuseMeeting(std::string text);

    JobContext& job_;
    PairPlan& plan_;
    const JobSteps& steps_;
    PairGuards guards_;
    // The pairs of a folder list carried out so far, for what a later refusal says.
    std::vector<ShownPair> carriedOut_;
};

}  // namespace vantro::run
