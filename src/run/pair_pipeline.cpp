#include "run/pair_pipeline.h"

#include <utility>

#include "engine/run_failure.h"
#include "engine/scan/mount_meeting.h"

namespace vantro::run {

PairPipeline::PairPipeline(JobContext& job, const JobSteps& steps, PairGuards guards)
    : job_(job), steps_(steps), guards_(std::move(guards)) {}

PairResult PairPipeline::Run(PairJob job, const FolderPair& pair, PairPosition position,
                             const std::function<void()>& planMade) {
    const std::string& source = pair.SourceRoot;
    const std::string& destination = pair.DestinationRoot;
    switch (job) {
        case PairJob::Analyze:
            steps_.Scan(job_, source, destination);
            steps_.Check(job_, source, destination);
            if (planMade && !job_.State.Stopped()) planMade();
            return {};
        case PairJob::CheckAgain:
            steps_.Check(job_, source, destination);
            return {};
        case PairJob::Execute:
            // Whatever made the plan (an analyze, a content file, a check again), the mounts between
            // the trees are looked at now.
            if (std::optional<std::string> met = MountRefusal(pair)) return RefuseMeeting(std::move(*met));
            steps_.Execute(job_, source, destination, position);
            return {};
        case PairJob::Synchronize:
            break;
    }
    steps_.Scan(job_, source, destination);
    steps_.Check(job_, source, destination);
    // A stopped run goes to the execution, which only says where the copying would have begun.
    if (!job_.State.Stopped()) {
        if (planMade) planMade();
        // The scan met one tree inside the other: nothing may change, and the run ends saying so
        // rather than with the comparison's "Analyze done.".
        if (std::optional<std::string> overlapping = job_.State.ChangesRefused())
            return RefuseMeeting(std::move(*overlapping));
        if (std::optional<std::string> met = MountRefusal(pair)) return RefuseMeeting(std::move(*met));
        if (std::optional<std::string> refusal = GuardRefusal(pair)) return Refuse(std::move(*refusal));
    }
    steps_.Execute(job_, source, destination, position);
    carriedOut_.push_back({guards_.Shown(source), guards_.Shown(destination)});
    return {};
}

// What a mirror must not do unasked: wipe a backup because its source is missing, delete more than
// the caller allowed, or wait for answers nobody can give.
std::optional<std::string> PairPipeline::GuardRefusal(const FolderPair& pair) const {
    const std::string changes = ChangesBeforeRefusal(carriedOut_);
    const ShownPair shown{guards_.Shown(pair.SourceRoot), guards_.Shown(pair.DestinationRoot)};
    if (guards_.RefuseEmptySource) {
        if (auto refusal = EmptySourceRefusal(job_.Source, job_.Destination, shown, changes)) return refusal;
    }
    if (guards_.MostDeletions) {
        if (auto refusal =
                MostDeletionsRefusal(job_.Destination, shown, *guards_.MostDeletions, changes, guards_.PlanShown))
            return refusal;
    }
    if (job_.Settings.AskOperation && guards_.NobodyToAsk && guards_.NobodyToAsk())
        return NobodyToAskRefusal(job_.Source, job_.Destination, changes);
    return std::nullopt;
}

// The trees may meet through a mount where no walk went (an excluded folder) or when no walk came
// before: the mount table is read right before anything is copied or deleted. Refused like a meeting
// the scan found.
std::optional<std::string> PairPipeline::MountRefusal(const FolderPair& pair) const {
    if (job_.State.Stopped() || job_.State.ChangesRefused()) return std::nullopt;
    std::optional<std::string> met = MountMeetingRefusal(job_.State.Roots, pair.SourceRoot, pair.DestinationRoot);
    if (met) job_.Log.WriteFailure(RefusalOf(*met));
    return met;
}

// The trees meet: the run ends with the refusal itself, which the error log holds already.
PairResult PairPipeline::RefuseMeeting(std::string text) {
    job_.Host.SetStatus(text);
    return PairResult{PairOutcome::Refused, std::move(text)};
}

// A refused plan is held back: the error log says why, and the end says what was not carried out.
PairResult PairPipeline::Refuse(std::string text) {
    (guards_.RefusalLog != nullptr ? *guards_.RefusalLog : job_.Log).WriteFailure(RefusalOf(text));
    HoldBackPlan(job_);
    job_.State.GuardRefused.store(true);
    job_.Host.SetStatus(SyncEndMessage(job_).Text);
    return PairResult{PairOutcome::Refused, std::move(text)};
}

}  // namespace vantro::run
