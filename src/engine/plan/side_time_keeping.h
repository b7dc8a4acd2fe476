#pragma once

#include <string>

#include "engine/job_context.h"
#include "engine/layer_names.h"
#include "engine/scan/time_evidence.h"
#include "fs/tree_access.h"

namespace vantro::engine::plan {

// Whether one side of a pair keeps times to two seconds, for the date tolerance: as its root's file
// system type says, and for a type not known here, as the times its scan saw suggest. Where that
// guess made a side FAT, the error log says so, once in a run. folder: the held root, null when none
// is held (its type is then not known).
[[nodiscard]] bool SideKeepsTwoSeconds(JobContext& job, CaptionSide side, const std::string& root,
                                       const fs::FolderHandle* folder, const TimeEvidence& times);

}  // namespace vantro::engine::plan
