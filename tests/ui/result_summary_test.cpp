/*
 * Checks how marked catalogue rows turn into the summary shown after an analysis. Rows go into a
 * source and a destination catalogue, SummarizePlan collects the names of the marked ones, and
 * SummaryTexts puts their counts into the captions of a language.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/folder_catalogue.h"
#include "support/text_overrides.h"
#include "ui/language_catalogue.h"
#include "ui/result_summary.h"

namespace vantro::ui {
namespace {

// AppendRow returns the index of the new row, which SetMarked needs. Rows differ only in path and
// mark here; the other two columns are fixed.
void AddRow(FolderCatalogue& catalogue, std::string_view path, bool marked) {
    const std::size_t row = catalogue.AppendRow(path, "1", "2019-01-11 10:00:00");
    catalogue.SetMarked(row, marked);
}

TEST(ResultSummary, ListsMarkedRowsOnlyInCatalogueOrderWithCounts) {
    FolderCatalogue source;
    FolderCatalogue destination;
    AddRow(source, "kept.txt", false);
    AddRow(destination, "b.txt", true);
    AddRow(destination, "empty/", true);
    AddRow(destination, "still.txt", false);
    AddRow(destination, "a.txt", true);
    const ResultSummary summary = SummarizePlan(source, destination);
    EXPECT_FALSE(summary.NothingPending());
    EXPECT_TRUE(summary.AddNames.empty());
    // The names keep the order in which they were appended and are not sorted. The folder "empty/"
    // is listed and counted like a file, which makes the total 3.
    EXPECT_EQ(summary.DeleteNames, (std::vector<std::string>{"b.txt", "empty/", "a.txt"}));

    const ResultSummaryTexts texts = SummaryTexts(EnglishTexts(), summary);
    EXPECT_EQ(texts.Title, "Analyze summary");
    EXPECT_EQ(texts.Total, "Total amount of file operations pending: 3");
    EXPECT_EQ(texts.AddCaption, "0 file(s) have to be added/updated in destination folder");
    EXPECT_EQ(texts.DeleteCaption, "3 file(s) have to be deleted from destination folder");
    EXPECT_EQ(texts.Ok, "OK");
}

TEST(ResultSummary, NothingMarkedIsNothingPending) {
    FolderCatalogue source;
    FolderCatalogue destination;
    AddRow(source, "same.txt", false);
    EXPECT_TRUE(SummarizePlan(source, destination).NothingPending());
}

// A translation can make a caption longer than the label takes; it is cut at a character boundary.
TEST(ResultSummary, LabelsAreLimitedTo2047Characters) {
    // The placeholder is replaced by the count, here "1", so the cut has to apply to the finished
    // text and not to the template.
    std::string longer = "%i";
    // Each repetition is one character of two bytes, which lets the size check tell a limit in
    // characters from one in bytes.
    for (int index = 0; index < 3000; ++index) longer += "\xc3\xa9";
    const testing::TextOverrides texts{{"FrmMain.m_acMRptSlave", longer}};
    const std::string cut = SummaryTexts(texts, ResultSummary{{}, {"x"}}).DeleteCaption;
    EXPECT_EQ(cut.size(), 1U + 2046U * 2U);  // "1" and 2046 characters
    EXPECT_EQ(cut.substr(0, 3), "1\xc3\xa9");
}

}  // namespace
}  // namespace vantro::ui
