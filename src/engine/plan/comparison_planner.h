#pragma once

#include <string>

#include "engine/job_context.h"
#include "engine/layer_names.h"

namespace vantro::engine::plan {

// The comparison step: marks the source rows to add or update and the destination rows to delete,
// asking the disk on the other side for each row; counters, progress, the comparison report and the
// "Analyze done." / "Analyze interrupted." status line.
void CheckFolders(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot);

}  // namespace vantro::engine::plan
