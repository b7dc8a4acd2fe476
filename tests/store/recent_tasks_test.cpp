/*
 * Checks how the list of recent tasks orders, limits and refuses its entries. Each test starts
 * with a new list and its own temporary folder, adds paths and compares the resulting order from
 * first to last. A file has to be written before its path is added, because a path without an
 * existing file is refused.
 */
#include "store/recent_tasks.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vantro::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempFolder;

class RecentTasksTest : public ::testing::Test {
protected:
    // Writes the file on each call and returns its path, so the same number gives the same path in
    // the adds and in the expectations.
    std::string Task(int number) const { return folder_.WriteFile(fmt::format("task{}.vtrt", number), "t"); }

    TempFolder folder_;
    RecentTasks recent_;
};

TEST_F(RecentTasksTest, SixteenTasksLeaveTheFifteenNewestWithTheNewestOnTop) {
    // Each add goes in front, so the order ends as 16 down to 2 and Task(1) has dropped off the
    // end.
    for (int i = 1; i <= 16; ++i) ASSERT_TRUE(recent_.AddRecent(Task(i), RecentPosition::Top));
    ASSERT_EQ(recent_.Entries().size(), 15u);
    EXPECT_EQ(recent_.Entries().front(), Task(16));
    EXPECT_EQ(recent_.Entries().back(), Task(2));
}

TEST_F(RecentTasksTest, AKnownTaskMovesToTheTop) {
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(recent_.AddRecent(Task(i), RecentPosition::Top));
    ASSERT_TRUE(recent_.AddRecent(Task(1), RecentPosition::Top));
    EXPECT_THAT(recent_.Entries(), ElementsAre(Task(1), Task(3), Task(2)));
}

TEST_F(RecentTasksTest, AFullListTakesAKnownTaskWithoutLosingAnother) {
    for (int i = 1; i <= 15; ++i) ASSERT_TRUE(recent_.AddRecent(Task(i), RecentPosition::Top));
    // Entry 8 moves up from the middle. If it were counted as a sixteenth entry first, Task(1),
    // the oldest, would be pushed out.
    ASSERT_TRUE(recent_.AddRecent(Task(8), RecentPosition::Top));
    EXPECT_EQ(recent_.Entries().size(), 15u);
    EXPECT_EQ(recent_.Entries().back(), Task(1));
}

TEST_F(RecentTasksTest, OnlyExistingFilesAreTaken) {
    EXPECT_FALSE(recent_.AddRecent(folder_ / "missing.vtrt", RecentPosition::Top));
    EXPECT_FALSE(recent_.AddRecent(folder_.MakeFolder("folder.vtrt"), RecentPosition::Top));
    EXPECT_FALSE(recent_.AddRecent("", RecentPosition::Top));
    EXPECT_THAT(recent_.Entries(), IsEmpty());
}

TEST_F(RecentTasksTest, DeactivatedListKeepsItsEntriesAndTakesNoNewOnes) {
    ASSERT_TRUE(recent_.AddRecent(Task(1), RecentPosition::Top));
    recent_.ToggleDeactivated();
    EXPECT_FALSE(recent_.AddRecent(Task(2), RecentPosition::Top));
    // A known path is refused as well, so a deactivated list does not even reorder.
    EXPECT_FALSE(recent_.AddRecent(Task(1), RecentPosition::End));
    EXPECT_THAT(recent_.Entries(), ElementsAre(Task(1)));
    recent_.Clear();
    EXPECT_THAT(recent_.Entries(), IsEmpty());
    EXPECT_TRUE(recent_.Deactivated()) << "Clear leaves the switch";
}

TEST_F(RecentTasksTest, PathsAreComparedExactly) {
    const std::string lower = folder_.WriteFile("case.vtrt", "t");
    const std::string upper = folder_.WriteFile("CASE.vtrt", "t");
    ASSERT_TRUE(recent_.AddRecent(lower, RecentPosition::End));
    ASSERT_TRUE(recent_.AddRecent(upper, RecentPosition::End));
    EXPECT_THAT(recent_.Entries(), ElementsAre(lower, upper));
}

}  // namespace
}  // namespace vantro::store
