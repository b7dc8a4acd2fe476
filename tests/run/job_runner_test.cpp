// The framing of the four runs: steps and their order, folder pairs, stop, refusals, the clock.
#include "run/job_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "runner_fixture.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// The job runner is run with scan, compare and execute steps that do no file work but note their
// call among the host's events, so the order of steps, locks, titles and messages can be read back
// as a list of strings. The scan step calls onScan and returns scanReport, which the compare step
// hands to the plan; a test bends a run by setting one of the two before the start. A job runs on
// a thread of its own, so the tests start it, wait for it and then compare what was noted.
class JobRunnerSteps : public RunnerFixture {
protected:
    JobRunnerSteps() {
        steps.Scan = [this](JobContext& job, const Roots& roots) {
            // The state counts as stopped while no job runs, so a start has to clear that before
            // its first step.
            EXPECT_FALSE(job.State.Stopped());
            host.Note("scan " + Short(roots.Source) + " " + Short(roots.Destination));
            // Called after the scan is noted, so a test that asks for a stop here still finds the
            // scan in the list.
            if (onScan) onScan();
            return scanReport;
        };
        // The report is optional because a check again compares without a scan before it. A
        // refusal found by the scan reaches the runner only through the plan filled here.
        steps.Compare = [this](JobContext&, const Roots& roots, std::optional<ScanReport> scan, PairPlan& made) {
            host.Note("check " + Short(roots.Source) + " " + Short(roots.Destination));
            if (scan) made.TakeFromScan(std::move(*scan));
        };
        steps.Execute = [this](JobContext& job, const Roots& roots, PairPlan&, PairPosition position) {
            host.Note("execute " + Short(roots.Source) + " " + Short(roots.Destination) +
                      (position == PairPosition::Last ? " last" : ""));
            // Noted from inside the step, which shows that the counter was reset before the
            // execution and not after it.
            host.Note("counters " + std::to_string(job.State.NotCopiedCount.load()));
        };
    }
    // A root by its name inside the temporary folders: "s/" or "d/" for the two roots.
    std::string Short(const std::string& root) const {
        if (root == source.Path()) return "s/";
        if (root == destination.Path()) return "d/";
        // The storage path ends with a separator, so cutting off its length turns its subfolder
        // "a/" into just "a/", with no slash in front.
        if (root.starts_with(storage.Path())) return root.substr(storage.Path().size());
        return root;
    }
    // The host's events without status lines, progress and the clock.
    std::vector<std::string> Steps() const {
        std::vector<std::string> kept;
        for (const std::string& event : host.Events()) {
            if (event != "status" && !event.starts_with("range")) kept.push_back(event);
        }
        return kept;
    }
    // For tests with a single run: the owner must have been told of exactly one end. Tests that
    // start several jobs call Wait() themselves.
    void Finish() {
        Runner().Wait();
        EXPECT_TRUE(state.Stopped());
        EXPECT_FALSE(Runner().Running());
        EXPECT_EQ(owner.Ended.load(), 1);
    }
    // Runs on the job's thread, so it has to be set before the start. Left empty, it is skipped.
    std::function<void()> onScan;
    ScanReport scanReport;  // what the scan step hands on
};

TEST_F(JobRunnerSteps, EachJobTakesItsStepsInOrder) {
    settings.ShowReport = true;
    host.SetEndActionIndex(0);
    struct Case {
        const char* Name;
        StartResult (JobRunner::*Start)(const FolderSelection&);
        std::vector<std::string> Steps;
        std::vector<std::string> Titles;
        int CountersAfter;
    };
    // Check again is the only one to set its title before the lock as well as after it, hence its
    // three titles. The summary belongs to the two jobs that only plan, and the end action is read
    // by synchronize alone.
    const Case cases[] = {
        {"analyze",
         &JobRunner::StartAnalyze,
         {"lock", "title", "scan s/ d/", "check s/ d/", "summary", "unlock"},
         {"Vantro - Analyze", "Vantro"},
         7},
        {"check again",
         &JobRunner::StartCheckAgain,
         {"title", "lock", "title", "check s/ d/", "summary", "unlock"},
         {"Vantro - Check again", "Vantro - Check again", "Vantro"},
         7},
        {"execute",
         &JobRunner::StartExecute,
         {"lock", "title", "execute s/ d/ last", "counters 0", "unlock"},
         {"Vantro - Execute", "Vantro"},
         0},
        {"synchronize",
         &JobRunner::StartSynchronize,
         {"lock", "title", "scan s/ d/", "check s/ d/", "execute s/ d/ last", "counters 0", "unlock",
          "end action read"},
         {"Vantro - Synchronize", "Vantro"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        host.Clear();
        // Any number but zero would do: 7 is still there after the jobs that execute nothing and
        // has become 0 after the two that do.
        state.NotCopiedCount.store(7);
        state.NotDeletedCount.store(7);
        ASSERT_EQ((Runner().*c.Start)(Pair()).Outcome, StartOutcome::Started);
        Runner().Wait();
        EXPECT_EQ(Steps(), c.Steps);
        EXPECT_EQ(host.Titles(), c.Titles);
        EXPECT_EQ(state.NotCopiedCount.load(), c.CountersAfter);
        EXPECT_EQ(state.NotDeletedCount.load(), c.CountersAfter);
        EXPECT_TRUE(state.Stopped());
        EXPECT_FALSE(Runner().Running());
    }
    EXPECT_EQ(owner.Ended.load(), 4);
    EXPECT_EQ(owner.Closed.load(), 0);
}

TEST_F(JobRunnerSteps, StartBeginsTheLogsAndTheClock) {
    ASSERT_EQ(Runner().StartExecute(Pair()).Outcome, StartOutcome::Started);
    Finish();
    logs.Flush();

    // The execute step of this fixture logs nothing, and the pattern must match the whole text, so
    // each log holds its start time and an empty line and no more.
    EXPECT_THAT(ActivityLog(), MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n\r\n"));
    EXPECT_THAT(ErrorLog(), MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n\r\n"));
    ASSERT_FALSE(host.ElapsedTexts().empty());
    EXPECT_THAT(host.ElapsedTexts().front(), MatchesRegex("00:00:0[0-9]"));
    EXPECT_NEAR(static_cast<double>(state.RunStartTime.load()), static_cast<double>(std::time(nullptr)), 5.0);
}

TEST_F(JobRunnerSteps, SynchronizeTakesTheFolderListsRowByRowWhenBothHaveRows) {
    // The lists are paired by position, a with b and c with d, while the folder texts stay empty.
    const std::string a = storage.MakeFolder("a");
    const std::string b = storage.MakeFolder("b");
    const std::string c = storage.MakeFolder("c");
    const std::string d = storage.MakeFolder("d");
    // A folder text without its separator is still a root ending with one.
    ASSERT_EQ(Runner().StartSynchronize({"", "", {a, c.substr(0, c.size() - 1)}, {b, d}}).Outcome,
              StartOutcome::Started);
    Finish();

    // Lock and unlock enclose both pairs, the end action is read once after them, and only the
    // second pair is executed as the last.
    EXPECT_THAT(Steps(),
                ElementsAre("lock", "title", "scan a/ b/", "check a/ b/", "execute a/ b/", "counters 0", "scan c/ d/",
                            "check c/ d/", "execute c/ d/ last", "counters 0", "unlock", "end action read"));
}

TEST_F(JobRunnerSteps, SynchronizeWithOneListOnlyTakesTheFolderTexts) {
    FolderSelection selection = Pair();
    // One source against an empty destination list is no error: the lists are passed over. Two
    // filled lists of unequal length are refused instead, as a case further down shows.
    selection.SourceList = {storage.MakeFolder("a")};
    ASSERT_EQ(Runner().StartSynchronize(selection).Outcome, StartOutcome::Started);
    Finish();

    EXPECT_THAT(Steps(), ::testing::Contains("execute s/ d/ last"));
}

TEST_F(JobRunnerSteps, StopEndsAfterThePairButTheEndActionStillRuns) {
    settings.ShowReport = true;
    host.SetEndActionIndex(2);
    // The stop comes during the first scan. The runner still calls that pair's compare and execute
    // steps, which have to heed the stop themselves, and starts no second pair.
    onScan = [this] { state.RequestStop(); };
    const std::string a = storage.MakeFolder("a");
    const std::string b = storage.MakeFolder("b");

    ASSERT_EQ(Runner().StartSynchronize({"", "", {a, a}, {b, b}}).Outcome, StartOutcome::Started);
    Finish();

    // The execution lacks " last" although nothing follows it: the position comes from the list
    // and not from where the run ended.
    EXPECT_THAT(Steps(), ElementsAre("lock", "title", "scan a/ b/", "check a/ b/", "execute a/ b/", "counters 0",
                                     "unlock", "end action read"));
    EXPECT_THAT(Commands(), ElementsAre(ElementsAre("systemctl", "poweroff")));
    EXPECT_EQ(owner.Closed.load(), 1);
}

TEST_F(JobRunnerSteps, AStoppedAnalyzeShowsNoSummary) {
    settings.ShowReport = true;
    onScan = [this] { state.RequestStop(); };
    ASSERT_EQ(Runner().StartAnalyze(Pair()).Outcome, StartOutcome::Started);
    Finish();

    // Without the stop, "summary" would stand between the check and the unlock, as ShowReport is
    // on.
    EXPECT_THAT(Steps(), ElementsAre("lock", "title", "scan s/ d/", "check s/ d/", "unlock"));
}

TEST_F(JobRunnerSteps, AnUnattendedRunClosesAndNeverShutsDown) {
    state.AutoExecRun.store(true);
    // The same index powers the machine off in the stop test above; with AutoExecRun set, the run
    // only closes.
    host.SetEndActionIndex(2);
    ASSERT_EQ(Runner().StartSynchronize(Pair()).Outcome, StartOutcome::Started);
    Finish();

    EXPECT_THAT(Commands(), IsEmpty());
    EXPECT_EQ(owner.Closed.load(), 1);
}

TEST_F(JobRunnerSteps, OnlySynchronizeHasAnEndAction) {
    // An end action is chosen, yet three jobs in a row leave Closed at 0, since none of them looks
    // at it.
    host.SetEndActionIndex(1);
    for (auto start : {&JobRunner::StartAnalyze, &JobRunner::StartCheckAgain, &JobRunner::StartExecute}) {
        ASSERT_EQ((Runner().*start)(Pair()).Outcome, StartOutcome::Started);
        Runner().Wait();
    }
    EXPECT_EQ(owner.Closed.load(), 0);
}

TEST_F(JobRunnerSteps, RefusalsShowTheWarningAndStartNothing) {
    // Never created. The separator at its end shows up again in the expected message.
    const std::string missing = storage / "missing/";
    struct Case {
        const char* Name;
        StartResult (JobRunner::*Start)(const FolderSelection&);
        FolderSelection Selection;
        std::string Message;
        RefusalFollowUp FollowUp;
    };
    // The synchronize case has two good folder texts and is refused all the same, because two
    // sources stand against one destination in its lists.
    const Case cases[] = {
        {"analyze, missing source",
         &JobRunner::StartAnalyze,
         {missing, destination.Path(), {}, {}},
         "Folder '" + missing + "' does not exist!",
         RefusalFollowUp::FocusSourceFolder},
        {"synchronize, lists of unequal length",
         &JobRunner::StartSynchronize,
         {source.Path(), destination.Path(), {source.Path(), source.Path()}, {destination.Path()}},
         "No destination folder selected!",
         RefusalFollowUp::None},
        {"execute without a source",
         &JobRunner::StartExecute,
         {"", destination.Path(), {}, {}},
         "No source folder selected!",
         RefusalFollowUp::BrowseSource},
        {"check again without a destination",
         &JobRunner::StartCheckAgain,
         {source.Path(), "", {}, {}},
         "No destination folder selected!",
         RefusalFollowUp::BrowseDestination},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        host.Clear();
        const StartResult result = (Runner().*c.Start)(c.Selection);
        EXPECT_EQ(result.Outcome, StartOutcome::Refused);
        EXPECT_EQ(result.FollowUp, c.FollowUp);
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0].Text, c.Message);
        EXPECT_EQ(host.Messages()[0].Icon, MessageIcon::Warning);
        // The full event list is compared here and not Steps(), so that not even a status line may
        // come with the message.
        EXPECT_EQ(host.Events(), std::vector<std::string>{"message"});
        EXPECT_FALSE(Runner().Running());
        EXPECT_TRUE(state.Stopped());
    }
    // The refusal comes before the logs are begun, so no file is made, and the owner hears of no
    // end as nothing was started.
    EXPECT_FALSE(PathExists(logs.ActivityLogPath()));
    EXPECT_EQ(owner.Ended.load(), 0);
}

TEST_F(JobRunnerSteps, TreesThatMeetRefuseTheSyncWhichEndsSayingSo) {
    const std::string refusal = "Refused: the folder " + destination.Path() + "inner/ is the other side's root folder";
    // The scan step returns this report, the compare step moves it into the plan, and the runner
    // finds the refusal there.
    scanReport.Refusal = refusal;
    ASSERT_EQ(Runner().StartSynchronize(Pair()).Outcome, StartOutcome::Started);
    Finish();

    // The check still runs, as it carries the refusal on. The message stands where the execution
    // would have been, and the end action is read as after any other sync.
    EXPECT_THAT(Steps(),
                ElementsAre("lock", "title", "scan s/ d/", "check s/ d/", "message", "unlock", "end action read"));
    EXPECT_EQ(host.LastStatus(), refusal);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].Text, refusal);
    EXPECT_TRUE(state.GuardRefused.load()) << "an unattended run ends with the status of a refusal";
}

TEST_F(JobRunnerSteps, ARunningJobRefusesASecondStart) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Holds the job inside its step until the test lets go. The lambda uses the test's local
    // variables, so the job has to end before they do.
    steps.Execute = [&](JobContext&, const Roots&, PairPlan&, PairPosition) {
        std::unique_lock lock(mutex);
        // Waiting with a condition also covers a release that comes before the step gets here; a
        // bare wait would miss it and hang.
        released.wait(lock, [&] { return release; });
    };
    ASSERT_EQ(Runner().StartExecute(Pair()).Outcome, StartOutcome::Started);
    EXPECT_TRUE(Runner().Running());
    // Busy and not Refused: the folders are fine, and the running job is left alone.
    EXPECT_EQ(Runner().StartAnalyze(Pair()).Outcome, StartOutcome::Busy);
    EXPECT_EQ(Runner().StartSynchronize(Pair()).Outcome, StartOutcome::Busy);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    Finish();
    // release stays true, so this second execution passes its wait at once. Finish() would not
    // fit, as the owner has been told of two ends by then.
    EXPECT_EQ(Runner().StartExecute(Pair()).Outcome, StartOutcome::Started);
    Runner().Wait();
}

TEST_F(JobRunnerSteps, DestroyingTheRunnerStopsTheRunAndWaits) {
    std::atomic<bool> sawStop{false};
    // This step ends only when a stop is asked for, so a destructor that merely waited would hang
    // here.
    steps.Execute = [&](JobContext& job, const Roots&, PairPlan&, PairPosition) {
        while (!job.State.Stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop.store(true);
    };
    {
        // A runner of the test's own, on the fixture's state and steps, so that the end of this
        // block destroys it while the job is still running.
        JobRunner runner({settings, sourceRows, destinationRows, plan, state, host, texts, logs, owner, {}, steps});
        ASSERT_EQ(runner.StartExecute(Pair()).Outcome, StartOutcome::Started);
    }
    // Read after the destructor has returned: both values are certain only if it waited for the
    // job's thread and did not just ask it to stop.
    EXPECT_TRUE(sawStop.load());
    EXPECT_EQ(owner.Ended.load(), 1);
}

}  // namespace
}  // namespace vantro::synctest
