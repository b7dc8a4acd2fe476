#pragma once

#include <functional>
#include <string>

#include "engine/job_context.h"
#include "run/layer_names.h"
#include "sync/sync_run.h"

namespace vantro::run {

// The three steps a run is made of. The program uses ScanFolders, CheckFolders and ExecutePlan; a test
// of the run framing can put recorders in their place.
struct JobSteps {
    std::function<void(JobContext&, const std::string& sourceRoot, const std::string& destinationRoot)> Scan;
    std::function<void(JobContext&, const std::string& sourceRoot, const std::string& destinationRoot)> Check;
    std::function<void(JobContext&, const std::string& sourceRoot, const std::string& destinationRoot, PairPosition)>
        Execute;
};

[[nodiscard]] JobSteps StandardJobSteps();

}  // namespace vantro::run
