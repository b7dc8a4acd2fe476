#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/job_context.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_failure.h"
#include "engine/run_roots.h"
#include "sync/layer_names.h"

namespace vantro::sync {
class TreeSides;
}  // namespace vantro::sync

// The two phases of carrying out a plan, and what they share within one call.
namespace vantro::sync {

// State of one ExecutePlan call.
struct PlanCall {
    JobContext& Job;
    const Roots& Pair;
    PairPlan& Plan;
    bool YesToAll = false;  // once answered, no more questions in either phase
    // First names of the plan's linked names that the copy phase has copied: the others are linked
    // to them.
    std::set<std::string, std::less<>> CopiedFirstNames;
};

enum class PhaseEnd { Completed, Cancelled };

[[nodiscard]] PhaseEnd RunCopyPhase(PlanCall& call);
[[nodiscard]] PhaseEnd RunDeletePhase(PlanCall& call);

// One phase's progress: the status line "%s [%d/%d]: %s " and the progress bar.
class PhaseProgress {
public:
    PhaseProgress(JobContext& job, std::string_view prefixKey, std::size_t total);
    void Reached(std::string_view relativePath);

private:
    JobContext& job_;
    std::string prefix_;
    std::size_t total_;
    std::size_t done_ = 0;
};

enum class EntryDecision { CarryOut, Skip, Cancel };

// The confirmation of one phase. The question is asked while "Confirm file operations" is ticked
// (read afresh for every entry) and yes-to-all is not given; otherwise the phase's last answer rules.
class PhaseConfirmation {
public:
    PhaseConfirmation(PlanCall& call, std::string_view questionKey) : call_(call), questionKey_(questionKey) {}
    [[nodiscard]] EntryDecision Decide(const std::string& path);
    // Whether Decide would put the question for the next entry now.
    [[nodiscard]] bool WillAsk() const;
    // The decision the answers so far give, without a question.
    [[nodiscard]] EntryDecision Answered() const;

private:
    PlanCall& call_;
    std::string_view questionKey_;
    ConfirmAnswer lastAnswer_ = ConfirmAnswer::Yes;
};

enum class RowDeletion { Removed, Kept, Cancelled };

// The delete phase's work on one marked destination row: the question, the removal (and the folders
// it leaves empty, below keep: "" for the root), the report and the log lines. A removed row leaves
// the catalogue; Kept: declined or failed (counted and logged).
[[nodiscard]] RowDeletion DeleteMarkedRow(PlanCall& call, TreeSides& sides, PhaseConfirmation& confirmation,
                                          std::size_t row, std::string_view keep);

// "%s - FAILED to ..." goes to the error log first, then to the activity log.
void LogFailure(JobContext& job, const RunFailure& failure);
// The same for the failure of the entry just told to the host.
void LogEntryFailure(JobContext& job, const RunFailure& failure);
void LogActivity(JobContext& job, const std::string& line);

}  // namespace vantro::sync
