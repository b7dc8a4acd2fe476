#pragma once

#include <functional>
#include <optional>

#include "engine/job_context.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_roots.h"
#include "engine/scan/scan_report.h"
#include "run/layer_names.h"
#include "sync/sync_run.h"

namespace vantro::run {

// The three steps a pair is carried through, each handing the next its value: the scan its report,
// the comparison (given the report, or none for a check again) its plan, which the execution takes.
// The program uses ScanFolders, CheckFolders and ExecutePlan; a test of the run framing can put
// recorders in their place.
struct JobSteps {
    std::function<ScanReport(JobContext&, const Roots&)> Scan;
    std::function<void(JobContext&, const Roots&, std::optional<ScanReport>, PairPlan&)> Compare;
    std::function<void(JobContext&, const Roots&, PairPlan&, PairPosition)> Execute;
};

[[nodiscard]] JobSteps StandardJobSteps();

}  // namespace vantro::run
