#include "run/pair_pipeline.h"

#include <utility>

#include "engine/run_failure.h"
#include "engine/scan/mount_meeting.h"

namespace vantro::run {

namespace {

// The pair's roots are let go when it ends, however it ends: a folder list holds one pair's folders.
class PairRootsClosed {
public:
    explicit PairRootsClosed(RunRoots& roots) : roots_(roots) {}
    ~PairRootsClosed() { roots_.Forget(); }
    PairRootsClosed(const PairRootsClosed&) = delete;
    PairRootsClosed& operator=(const PairRootsClosed&) = delete;

private:
    RunRoots& roots_;
};

}  // namespace

PairPipeline::PairPipeline(JobContext& job, PairPlan& plan, const JobSteps& steps, PairGuards guards)
    : job_(job), plan_(plan), steps_(steps), guards_(std::move(guards)) {}

PairResult PairPipeline::Run(PairJob job, const Roots& roots, PairPosition position,
                             const std::function<void()>& planMade) {
    const PairRootsClosed closed(job_.State.Roots);
    return Compare(job, roots, position, planMade);
}

PairResult PairPipeline::Compare(PairJob job, const Roots& roots, PairPosition position,
                                 const std::function<void()>& planMade) {
    switch (job) {
        case PairJob::Analyze: {
            ScanReport report = steps_.Scan(job_, roots);
            steps_.Compare(job_, roots, std::move(report), plan_);
            if (planMade && !job_.State.Stopped()) planMade();
            return {};
        }
        case PairJob::CheckAgain:
            steps_.Compare(job_, roots, std::nullopt, plan_);
            return {};
        case PairJob::Execute:
            // Whatever made the plan (an analyze, a content file, a check again), the mounts between
            // the trees are looked at now.
            if (!job_.State.Stopped()) {
                if (std::optional<std::string> met = MeetingRefusal(roots)) return RefuseMeeting(std::move(*met));
            }
            steps_.Execute(job_, roots, plan_, position);
            return {};
        case PairJob::Synchronize:
            break;
    }
    ScanReport report = steps_.Scan(job_, roots);
    steps_.Compare(job_, roots, std::move(report), plan_);
    // A stopped run goes to the execution, which only says where the copying would have begun.
    if (!job_.State.Stopped()) {
        if (planMade) planMade();
        // Trees that meet: nothing may change, and the run ends saying so rather than with the
        // comparison's "Analyze done.".
        if (std::optional<std::string> met = MeetingRefusal(roots)) return RefuseMeeting(std::move(*met));
        if (std::optional<std::string> refusal = GuardRefusal(roots)) return Refuse(std::move(*refusal));
    }
    steps_.Execute(job_, roots, plan_, position);
    carriedOut_.push_back({guards_.Shown(roots.Source), guards_.Shown(roots.Destination)});
    return {};
}

// What a mirror must not do unasked: wipe a backup because its source is missing, delete more than
// the caller allowed, or wait for answers nobody can give.
std::optional<std::string> PairPipeline::GuardRefusal(const Roots& roots) const {
    const std::string changes = ChangesBeforeRefusal(carriedOut_);
    const ShownPair shown{guards_.Shown(roots.Source), guards_.Shown(roots.Destination)};
    if (guards_.RefuseEmptySource) {
        if (auto refusal = EmptySourceRefusal(job_.Source, plan_.SourceFilesLeftOut, job_.Destination, shown, changes))
            return refusal;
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

// The one place where trees that meet refuse a pair's changes: as the plan's scan found them (its
// error log holds them already), or through a mount, where no walk went (an excluded folder) or
// when no walk came before. The mount table is read right before anything is copied or deleted.
std::optional<std::string> PairPipeline::MeetingRefusal(const Roots& roots) const {
    if (plan_.Refusal) return plan_.Refusal;
    std::optional<std::string> met = MountMeetingRefusal(job_.State.Roots, roots);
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
    HoldBackPlan(job_, plan_);
    job_.State.GuardRefused.store(true);
    job_.Host.SetStatus(SyncEndMessage(job_, plan_).Text);
    return PairResult{PairOutcome::Refused, std::move(text)};
}

}  // namespace vantro::run
