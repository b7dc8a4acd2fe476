#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/json_report.h"
#include "engine/plan/pair_plan.h"
#include "support/temp_folder.h"

namespace vantro::cli {
namespace {

// --json tells each copy with the plan's reason for its path: after the list is sorted again the
// reasons stay with their rows, and a row marked by hand since has none of its own.
TEST(JsonPlan, ReasonsFollowThePathsNotTheRowNumbers) {
    const testing::TempFolder source;
    const testing::TempFolder destination;
    FolderCatalogue sourceRows;
    FolderCatalogue destinationRows;
    PairPlan plan;
    for (const char* path : {"a.txt", "b.txt", "c.txt"}) sourceRows.AppendRow(path, "1", "2020-01-01 00:00:00");
    sourceRows.SetMarked(0, true);
    sourceRows.SetMarked(1, true);
    plan.Reasons.Set("a.txt", CopyReason::Size);
    plan.Reasons.Set("b.txt", CopyReason::Date);
    ASSERT_TRUE(sourceRows.Reorder({2, 1, 0}, sourceRows.Revision()));
    sourceRows.SetMarked(0, true);  // c.txt, by hand

    RunRoots roots;
    const std::vector<PlannedEntry> entries = PlannedEntries(sourceRows, destinationRows, plan.Reasons, roots,
                                                             source.Path(), destination.Path(), PhaseOrder::CopyFirst);
    std::vector<std::string> told;
    for (const PlannedEntry& entry : entries) told.push_back(entry.Path + " " + std::string(entry.Reason));
    EXPECT_EQ(told, (std::vector<std::string>{"c.txt missing", "b.txt date", "a.txt size"}));
}

}  // namespace
}  // namespace vantro::cli
