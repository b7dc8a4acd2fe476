/*
 * Supplies the program's own scan, comparison and execution, matched to JobSteps by position.
 */
#include "run/job_steps.h"

#include "engine/plan/comparison_planner.h"
#include "engine/scan/folder_scan.h"

namespace vantro::run {

JobSteps StandardJobSteps() {
    return {&ScanFolders, &CheckFolders, &ExecutePlan};
}

}  // namespace vantro::run
