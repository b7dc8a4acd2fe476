#include "run/run_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/plan/comparison_planner.h"
#include "engine/scan/folder_scan.h"
#include "runner_fixture.h"

namespace vantro::synctest {
namespace {

class Framing : public RunnerFixture {};

// Every run, the window's and vantro-cli's, begins the same way: what an Execute reports of its plan's
// held-back rows stays, every other job counts afresh; an execution's counters start at nought.
TEST_F(Framing, EachJobBeginsWithWhatItCountsAfresh) {
    struct Case {
        PairJob Job;
        int NotCopied;  // after Begin, of 3 before
        int HeldBack;   // after Begin, of 4 before
    };
    const Case cases[] = {
        {PairJob::Analyze, 3, 0},
        {PairJob::CheckAgain, 3, 0},
        {PairJob::Execute, 0, 4},
        {PairJob::Synchronize, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Job));
        host.Clear();
        state.NotCopiedCount = 3;
        state.NotDeletedCount = 3;
        plan.HeldBackCopies = 4;
        plan.HeldBackDeletions = 4;
        state.GuardRefused = true;
        state.GuessedTimeKeepingSaid = true;
        RunFrame frame(state, plan, logs, host);
        frame.Begin(c.Job, 1700000000);
        EXPECT_FALSE(state.Stopped());
        EXPECT_FALSE(state.GuardRefused.load());
        EXPECT_FALSE(state.GuessedTimeKeepingSaid.load()) << "each run says a guessed FAT once";
        EXPECT_EQ(state.RunStartTime.load(), 1700000000);
        EXPECT_EQ(state.NotCopiedCount.load(), c.NotCopied);
        EXPECT_EQ(state.NotDeletedCount.load(), c.NotCopied);
        EXPECT_EQ(plan.HeldBackCopies, c.HeldBack);
        EXPECT_EQ(plan.HeldBackDeletions, c.HeldBack);
        frame.End();
        frame.Join();
        EXPECT_TRUE(state.Stopped());
        // The clock's first tick comes at once, however short the run.
        EXPECT_FALSE(host.ElapsedTexts().empty());
    }
    logs.Flush();
    EXPECT_THAT(ActivityLog(), ::testing::HasSubstr("\r\n\r\n")) << "each Begin began the logs";
}

// The pipeline closes a pair's roots when the pair ends: a folder list of many pairs holds the
// folders of one pair at a time.
TEST_F(Framing, AFolderListHoldsOnePairsFoldersAtATime) {
    const auto openDescriptors = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
        return count;
    };
    std::vector<std::size_t> counts;
    steps.Execute = [&](JobContext& job, const Roots& roots, PairPlan& made, PairPosition position) {
        counts.push_back(openDescriptors());
        ExecutePlan(job, roots, made, position);
    };
    FolderSelection selection{"", "", {}, {}};
    for (int pair = 0; pair < 6; ++pair) {
        const std::string name = std::to_string(pair);
        storage.WriteFile("s" + name + "/file.txt", name);
        selection.SourceList.push_back(storage.MakeFolder("s" + name));
        selection.DestinationList.push_back(storage.MakeFolder("d" + name));
    }
    ASSERT_EQ(Runner().StartSynchronize(selection).Outcome, StartOutcome::Started);
    Runner().Wait();
    ASSERT_EQ(counts.size(), 6u);
    for (std::size_t pair = 1; pair < counts.size(); ++pair) EXPECT_EQ(counts[pair], counts[0]) << "pair " << pair;
    EXPECT_TRUE(std::filesystem::exists(storage / "d5/file.txt"));
}

}  // namespace
}  // namespace vantro::synctest
