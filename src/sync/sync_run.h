#pragma once

#include <string>

#include "engine/job_context.h"
#include "sync/layer_names.h"

namespace vantro::sync {

enum class PairPosition { NotLast, Last };

// Carries out the marked rows of one folder pair: copies, folder creations and deletions in the order
// of CopyFirst, with confirmations, counting and logging each outcome, and the end-of-run message.
// A run already stopped (during the scan or the comparison) only logs where the copying would have
// begun and reports the stop.
void ExecutePlan(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot,
                 PairPosition position);

// The activity log's heading of the copying, written whether or not the copying gets under way.
void WriteCopyHeader(JobContext& job);

// The end-of-run message as the counts stand: stopped, done, or failed with what was not copied and
// not deleted, rows held back included.
struct EndMessage {
    std::string Text;
    MessageIcon Icon = MessageIcon::Information;
};
[[nodiscard]] EndMessage SyncEndMessage(const JobContext& job);

}  // namespace vantro::sync
