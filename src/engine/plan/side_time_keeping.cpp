/*
 * Settles whether a side keeps times to two seconds, and warns once when that had to be guessed
 * from the scanned times.
 */
#include "engine/plan/side_time_keeping.h"

#include "engine/plan/date_tolerance.h"
#include "engine/run_failure.h"

namespace vantro::engine::plan {

bool SideKeepsTwoSeconds(JobContext& job, CaptionSide side, const std::string& root, const fs::FolderHandle* folder,
                         const TimeEvidence& times) {
    const RootFileSystem fileSystem = folder != nullptr ? FileSystemOf(*folder) : RootFileSystem{};
    const bool twoSeconds = KeepsTwoSeconds(fileSystem.Keeping, times);
    // The exchange comes last, so only a side that was really guessed uses up the one warning both
    // sides share.
    if (twoSeconds && fileSystem.Keeping == TimeKeeping::Unknown && !job.State.GuessedTimeKeepingSaid.exchange(true)) {
        RunFailure warning = FailureAt(FailureKind::GuessedFat, side, root, root);
        warning.Reason = fileSystem.Type;
        job.Log.WriteFailure(warning);
    }
    return twoSeconds;
}

}  // namespace vantro::engine::plan
