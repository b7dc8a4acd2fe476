#include "run/job_steps.h"

#include "engine/comparison_planner.h"
#include "engine/folder_scan.h"

namespace vantro {

JobSteps StandardJobSteps() {
    return {&ScanFolders, &CheckFolders, &ExecutePlan};
}

}  // namespace vantro
