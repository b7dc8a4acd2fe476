#pragma once

#include "engine/job_context.h"
#include "engine/layer_names.h"
#include "engine/run_roots.h"
#include "engine/scan/scan_report.h"

namespace vantro::engine::scan {

// The scan step: empties both catalogues and refills them by walking both roots, with captions, status
// line and the scan's lists in the activity log. Its report is what the comparison needs of it.
[[nodiscard]] ScanReport ScanFolders(JobContext& job, const Roots& roots);

}  // namespace vantro::engine::scan
