#include "engine/plan/pair_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/plan/comparison_planner.h"
#include "fs/program_paths.h"
#include "support/param_name.h"
#include "support/run_world.h"

namespace vantro::engine {
namespace {

constexpr FileTime kTime{1600000000, 0};

// Catalogues as a scan made them (rows with their numbers): "a.txt" on both sides, though the
// destination's file is gone from the disk since.
class ComparisonGivenAReport : public testing::RunWorldTest {
protected:
    ComparisonGivenAReport() {
        source.WriteFile("a.txt", "abc");
        sourceRows.AppendEntry("a.txt", RowKind::File, 3, kTime);
        destinationRows.AppendEntry("a.txt", RowKind::File, 3, kTime);
        state.StopFlag = false;
    }

    void Compare(std::optional<ScanReport> report) {
        JobContext job = Job();
        CheckFolders(job, {source.Path(), destination.Path()}, std::move(report), plan);
    }

    // With both roots read as they are now, as a scan that listed them leaves them.
    [[nodiscard]] ScanReport ReportOfTheCatalogues() const {
        ScanReport report;
        report.SourceRevision = sourceRows.Revision();
        report.DestinationRevision = destinationRows.Revision();
        report.SourceFolders.Add("", FolderReading::Of(fs::LookAt(source.Path()).Value()));
        report.DestinationFolders.Add("", FolderReading::Of(fs::LookAt(destination.Path()).Value()));
        return report;
    }
};

struct ReportCase {
    const char* Name;
    bool Handed;
    std::uint64_t RevisionsMovedBy;  // the catalogues changed since the report
    bool Marked;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReportAnswers : public ComparisonGivenAReport, public ::testing::WithParamInterface<ReportCase> {};

// While the catalogues are as the report left them, their rows answer for the entries; otherwise the
// comparison looks at the disk, where the destination's copy is missing.
TEST_P(ReportAnswers, RowsAnswerOnlyForTheCataloguesTheReportWasMadeFor) {
    const ReportCase& c = GetParam();
    std::optional<ScanReport> report;
    if (c.Handed) {
        report = ReportOfTheCatalogues();
        report->SourceRevision += c.RevisionsMovedBy;
    }
    Compare(std::move(report));
    EXPECT_EQ(sourceRows.IsMarked(0), c.Marked);
    EXPECT_EQ(plan.Reasons.Of("a.txt", sourceRows.IsMarked(0)), c.Marked ? CopyReason::Missing : CopyReason::None);
    EXPECT_TRUE(plan.MadeFor(sourceRows, destinationRows));
}

const ReportCase kReportCases[] = {
    {"the report of these catalogues", true, 0, false},
    {"a report of catalogues changed since", true, 1, true},
    {"no report", false, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportAnswers, ::testing::ValuesIn(kReportCases),
                         testing::NameFrom<&ReportCase::Name>{});

// What the scan met travels with the plan: a check again without a scan keeps it, the next scan's
// report replaces it.
TEST_F(ComparisonGivenAReport, WhatTheScanHandsOnStaysWithThePlanUntilTheNextScan) {
    ScanReport report = ReportOfTheCatalogues();
    report.Refusal = "Refused: the trees meet.";
    report.TemporaryLeftovers = {"sub/.vantro-partial.1.1"};
    report.VanishedSourceFolders = {"away/"};
    report.DestinationTimes.See(true);
    Compare(std::move(report));
    EXPECT_EQ(plan.Refusal, "Refused: the trees meet.");
    EXPECT_EQ(plan.TemporaryLeftovers, std::vector<std::string>{"sub/.vantro-partial.1.1"});
    EXPECT_EQ(plan.VanishedSourceFolders, std::vector<std::string>{"away/"});
    EXPECT_EQ(plan.DestinationTimes.Files, 1u);

    Compare(std::nullopt);
    EXPECT_EQ(plan.Refusal, "Refused: the trees meet.");
    EXPECT_EQ(plan.TemporaryLeftovers.size(), 1u);
    EXPECT_EQ(plan.VanishedSourceFolders.size(), 1u);
    EXPECT_EQ(plan.DestinationTimes.Files, 1u);

    Compare(ReportOfTheCatalogues());
    EXPECT_EQ(plan.Refusal, std::nullopt);
    EXPECT_TRUE(plan.TemporaryLeftovers.empty());
    EXPECT_TRUE(plan.VanishedSourceFolders.empty());
    EXPECT_EQ(plan.DestinationTimes.Files, 0u);
}

// Rows held back add up over the comparisons of a run (the pairs of a folder list); reasons and
// notes are each comparison's own.
TEST_F(ComparisonGivenAReport, HeldBackRowsAddUpWhileReasonsAreMadeAfresh) {
    plan.HeldBackCopies = 2;
    plan.Reasons.Set("gone.txt", CopyReason::Size);
    plan.Notes.Add("gone.txt", {});
    Compare(std::nullopt);
    EXPECT_EQ(plan.HeldBackCopies, 2);
    EXPECT_EQ(plan.Reasons.Of("gone.txt", true), CopyReason::Missing) << "no longer a size change";
    EXPECT_FALSE(plan.Notes.Find("gone.txt"));
    EXPECT_EQ(plan.Reasons.Of("a.txt", sourceRows.IsMarked(0)), CopyReason::Missing);
}

TEST(RootOf, MakesAFolderTextARootOnce) {
    const struct {
        const char* Folder;
        const char* Current;
        const char* Root;
    } cases[] = {
        {"/data", "", "/data/"},
        {"/data/", "", "/data/"},
        {"docs", "/home/me/", "/home/me/docs/"},
        {"docs/", "/home/me", "/home/me/docs/"},
        {"docs", "", "docs/"},
        {"", "/home/me/", ""},
        {"/a/../b", "/x/", "/a/../b/"},
    };
    for (const auto& c : cases) EXPECT_EQ(RootOf(c.Folder, c.Current), c.Root) << c.Folder << " in " << c.Current;
}

}  // namespace
}  // namespace vantro::engine
