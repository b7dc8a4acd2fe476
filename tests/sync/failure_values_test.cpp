// A row that fails is a value from where it fails to the log and the host: its side, its path below
// the root, the system's answer, and where the copy failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/run_failure.h"
#include "plan_fixture.h"

namespace vantro::synctest {
namespace {

class FailureValues : public PlanFixture {};

TEST_F(FailureValues, ACopyAndADeletionThatFailReachTheLogAndTheHostAsValues) {
    destination.WriteFile("gone - FAILED to create: x.txt", "keep");  // its source vanished after the comparison
    destination.WriteFile("full/file.txt", "x");
    MarkSource("gone - FAILED to create: x.txt");
    MarkDestination("full/", true);

    Execute();

    const std::vector<RunFailure> failures = log.Failures();
    ASSERT_EQ(failures.size(), 2u);
    const RunFailure& copy = failures[0];
    EXPECT_EQ(copy.What, FailureKind::Create);
    EXPECT_EQ(copy.Side, CaptionSide::Destination);
    EXPECT_EQ(copy.Root, destination.Path());
    EXPECT_EQ(copy.RelativePath, "gone - FAILED to create: x.txt");
    EXPECT_EQ(copy.Error.Code, ENOENT);
    EXPECT_EQ(copy.Error.Path, source / "gone - FAILED to create: x.txt");
    EXPECT_TRUE(copy.AtSource);
    const RunFailure& removal = failures[1];
    EXPECT_EQ(removal.What, FailureKind::Remove);
    EXPECT_EQ(removal.Side, CaptionSide::Destination);
    EXPECT_EQ(removal.RelativePath, "full/");
    EXPECT_EQ(removal.Error.Code, ENOTEMPTY);
    // The log's lines are the values' own.
    EXPECT_EQ(ErrorLines(), (std::vector<std::string>{FailureLine(copy), FailureLine(removal)}));

    // The host is told each entry with the same value, for a front end to make its own text of.
    const std::vector<testing::ToldEntry> told = host.ToldEntries();
    ASSERT_EQ(told.size(), 2u);
    for (std::size_t index = 0; index < told.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(told[index].Done);
        ASSERT_TRUE(told[index].Failure.has_value());
        EXPECT_EQ(FailureLine(*told[index].Failure), FailureLine(failures[index]));
    }
    EXPECT_EQ(FailureReason(*told[0].Failure), "No such file or directory (reading the source)");
    EXPECT_EQ(FailureReason(*told[1].Failure), "Directory not empty");
}

}  // namespace
}  // namespace vantro::synctest
