#pragma once

#include <optional>

#include "engine/job_context.h"
#include "engine/layer_names.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_roots.h"
#include "engine/scan/scan_report.h"

namespace vantro::engine::plan {

// The comparison step: marks the source rows to add or update and the destination rows to delete,
// asking the disk on the other side for each row; counters, progress, the comparison report and the
// "Analyze done." / "Analyze interrupted." status line. It fills plan: the reasons and notes afresh,
// the rows held back added to its counts. scan is the report of the scan right before, if any: while
// the catalogues are as it left them, their rows answer for their entries, and what it saw goes into
// the plan; without one (a check again, a loaded catalogue) everything is looked at on disk and the
// plan keeps what the last scan handed on.
void CheckFolders(JobContext& job, const Roots& roots, std::optional<ScanReport> scan, PairPlan& plan);

}  // namespace vantro::engine::plan
