#pragma once

#include <string>

#include "engine/job_context.h"

namespace vantro {

enum class PairPosition { NotLast, Last };

// Carries out the marked rows of one folder pair: copies, folder creations and deletions in the order
// of CopyFirst, with confirmations, counting and logging each outcome, and the end-of-run message.
void ExecutePlan(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot,
                 PairPosition position);

}  // namespace vantro
