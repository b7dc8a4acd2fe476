// How a sync ends: the end text with what was not done, and the log after an early stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plan_fixture.h"
#include "sync/file_operations.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class RunEnd : public PlanFixture {};

TEST_F(RunEnd, RowsHeldBackEndWithTheFailureTextNeverWithDone) {
    struct Case {
        int HeldBackCopies;
        int HeldBackDeletions;
        const char* Status;
    };
    for (const Case& c : {Case{0, 0, "Synchronization done. ("},
                          Case{0, 2, "Synchronisierung failed!! Not copied: 0, not deleted: 2 ("},
                          Case{3, 0, "Synchronisierung failed!! Not copied: 3, not deleted: 0 ("}}) {
        plan.HeldBackCopies = c.HeldBackCopies;
        plan.HeldBackDeletions = c.HeldBackDeletions;
        settings.ShowReport = true;
        Execute();
        EXPECT_THAT(host.LastStatus(), StartsWith(c.Status));
        ASSERT_FALSE(host.Messages().empty());
        EXPECT_THAT(host.Messages().back().Text, StartsWith(c.Status));
        EXPECT_EQ(host.Messages().back().Icon,
                  c.HeldBackCopies + c.HeldBackDeletions == 0 ? MessageIcon::Information : MessageIcon::Error);
    }
}

TEST_F(RunEnd, HeldBackDeletionsAddToTheFailedOnes) {
    destination.WriteFile("full/file.txt", "x");
    MarkDestination("full/", true);  // a folder that is not empty is not removed
    plan.HeldBackDeletions = 2;
    Execute();
    EXPECT_EQ(state.NotDeletedCount.load(), 1);
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 0, not deleted: 3 ("));
}

// A stop during the scan or the comparison leaves the same trace in the activity log as a stop
// during the copying, whichever phase would have come first.
TEST_F(RunEnd, AStopBeforeTheCopyingStillWritesItsHeading) {
    source.WriteFile("a.txt", "a");
    MarkSource("a.txt");
    destination.WriteFile("b.txt", "b");
    MarkDestination("b.txt");
    for (const bool copyFirst : {true, false}) {
        settings.CopyFirst = copyFirst;
        state.StopFlag.store(true);
        RecordingLog stoppedLog;
        JobContext job = Job(host, texts, stoppedLog);
        ExecutePlan(job, {source.Path(), destination.Path()}, plan, PairPosition::Last);
        EXPECT_THAT(
            stoppedLog.Entries(LogTarget::Activity),
            ElementsAre("\r\nResult of folder syncronization\r\n------------------------------------------\r\n"))
            << "copy first " << copyFirst;
        EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization interrupted. (")) << "copy first " << copyFirst;
        EXPECT_FALSE(FileExists(destination / "a.txt"));
        EXPECT_TRUE(FileExists(destination / "b.txt"));
    }
}

}  // namespace
}  // namespace vantro::synctest
