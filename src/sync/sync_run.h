#pragma once

#include <string>

#include "engine/job_context.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_roots.h"
#include "sync/layer_names.h"

namespace vantro::sync {

enum class PairPosition { NotLast, Last };

// Carries out the marked rows of one folder pair: copies, folder creations and deletions in the order
// of CopyFirst, with confirmations, counting and logging each outcome, and the end-of-run message.
// The marks are the catalogues' as they are now; a row takes the plan's note only where its path has
// one. The temporary copies the plan's scan met are removed first (and taken from the plan). A run
// already stopped (during the scan or the comparison) only logs where the copying would have begun and
// reports the stop. Trees that meet (plan.Refusal) are the caller's to refuse: nothing here looks.
void ExecutePlan(JobContext& job, const Roots& roots, PairPlan& plan, PairPosition position);

// The activity log's heading of the copying, written whether or not the copying gets under way.
void WriteCopyHeader(JobContext& job);

// The end-of-run message as the counts stand: stopped, done, or failed with what was not copied and
// not deleted, the plan's rows held back included.
struct EndMessage {
    std::string Text;
    MessageIcon Icon = MessageIcon::Information;
};
[[nodiscard]] EndMessage SyncEndMessage(const JobContext& job, const PairPlan& plan);

}  // namespace vantro::sync
