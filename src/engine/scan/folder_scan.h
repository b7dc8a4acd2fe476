#pragma once

#include <string>

#include "engine/job_context.h"
#include "engine/layer_names.h"

namespace vantro::engine::scan {

// The scan step: empties both catalogues and refills them by walking both roots (each ending in "/"),
// with captions, status line and the scan report in the activity log.
void ScanFolders(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot);

}  // namespace vantro::engine::scan
