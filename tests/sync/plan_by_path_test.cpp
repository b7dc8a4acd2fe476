#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plan_fixture.h"
#include "support/param_name.h"

namespace vantro::synctest {
namespace {

// The plan of a file "x" that takes the place of the folder "x/" holds a note for "x": with it the
// delete phase leaves the folder's rows to the copy, which empties the folder itself. The note is
// the plan's by path, whatever became of the rows since it was made.
struct ByPathCase {
    const char* Name;
    const char* NotedPath;
    bool Resorted;       // the source list sorted again after the plan was made
    bool RemovedByCopy;  // x/a.txt goes in the copy phase, not in the delete phase before it
};

void PrintTo(const ByPathCase& c, std::ostream* out) {
    *out << c.Name;
}

class PlanByPath : public PlanFixture, public ::testing::WithParamInterface<ByPathCase> {};

TEST_P(PlanByPath, ExecuteTakesANoteOnlyWhereThePathMatches) {
    const ByPathCase& c = GetParam();
    source.WriteFile("x", "now a file");
    source.WriteFile("y", "y");
    destination.WriteFile("x/a.txt", "old");
    settings.CopyFirst = false;
    MarkSource("y");
    MarkSource("x");
    MarkDestination("x/a.txt");
    plan.Notes.Add(c.NotedPath, {});
    plan.SourceRevision = sourceRows.Revision();
    plan.DestinationRevision = destinationRows.Revision();
    if (c.Resorted) {
        ASSERT_TRUE(sourceRows.Reorder({1, 0}, sourceRows.Revision()));
        EXPECT_FALSE(plan.MadeFor(sourceRows, destinationRows)) << "the plan knows the rows moved since";
    }

    Execute();

    EXPECT_EQ(Contents(destination / "x"), "now a file");
    EXPECT_EQ(state.NotCopiedCount.load() + state.NotDeletedCount.load(), 0);
    // The delete phase comes first: its removal is the first line of the activity log.
    const std::vector<std::string> lines = ActivityLines();
    const auto removed = std::find(lines.begin(), lines.end(), destination / "x/a.txt" + " - sucessfully removed");
    ASSERT_NE(removed, lines.end());
    EXPECT_EQ(removed != lines.begin(), c.RemovedByCopy);
}

const ByPathCase kByPathCases[] = {
    {"the note of the row", "x", false, true},
    {"the note after a re-sort", "x", true, true},
    {"a note of another path", "z", false, false},
    {"a note of another path after a re-sort", "z", true, false},
};

INSTANTIATE_TEST_SUITE_P(Plans, PlanByPath, ::testing::ValuesIn(kByPathCases), testing::NameFrom<&ByPathCase::Name>{});

}  // namespace
}  // namespace vantro::synctest
