#include "engine/folder_catalogue.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantro {
namespace {

TEST(FolderCatalogue, RowsKeepTheirTextsAndMarksThroughEdits) {
    FolderCatalogue catalogue;
    EXPECT_EQ(catalogue.AppendRow("a.txt", "12", "2019-01-11 17:03:09"), 0u);
    EXPECT_EQ(catalogue.AppendRow("e/", "0", "FOLDER"), 1u);
    EXPECT_EQ(catalogue.AppendRow("", "0", "FOLDER"), 2u);
    catalogue.SetMarked(1, true);
    catalogue.SetText(0, CatalogueColumn::SizeText, "123456");
    catalogue.SetText(0, CatalogueColumn::RelativePath, "ignored");

    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::RelativePath), "a.txt");
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::SizeText), "123456");
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::DateText), "2019-01-11 17:03:09");
    EXPECT_TRUE(catalogue.GetRow(1).IsFolder());
    EXPECT_TRUE(catalogue.IsMarked(1));
    EXPECT_EQ(catalogue.CountMarked(), 1u);

    catalogue.RemoveRow(0);
    EXPECT_EQ(catalogue.Count(), 2u);
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::RelativePath), "e/");
    EXPECT_TRUE(catalogue.IsMarked(0));
    EXPECT_EQ(catalogue.GetRow(1).RelativePath, "");
}

TEST(FolderCatalogue, IndexPastTheEndIsHarmless) {
    FolderCatalogue catalogue;
    catalogue.SetMarked(5, true);
    catalogue.RemoveRow(5);
    catalogue.SetText(5, CatalogueColumn::DateText, "x");
    EXPECT_FALSE(catalogue.IsMarked(5));
    EXPECT_EQ(catalogue.GetText(5, CatalogueColumn::RelativePath), "");
    EXPECT_EQ(catalogue.Count(), 0u);
}

TEST(FolderCatalogue, LowerCaseFolderTextIsAFileRowAndNamesAreBytes) {
    FolderCatalogue catalogue;
    catalogue.AppendRow("x", "0", "folder");
    const std::string notUtf8 = "caf\xE9/\xFF.bin";
    catalogue.AppendRow(notUtf8, "1", "2020-01-01 00:00:00");
    EXPECT_FALSE(catalogue.GetRow(0).IsFolder());
    EXPECT_EQ(catalogue.GetText(1, CatalogueColumn::RelativePath), notUtf8);
}

TEST(FolderCatalogue, SortMovesMarksWithTheirRows) {
    FolderCatalogue catalogue;
    catalogue.AppendRow("c", "3", "d3");
    catalogue.AppendRow("a", "1", "d1");
    catalogue.AppendRow("b", "2", "d2");
    catalogue.SetMarked(1, true);
    catalogue.Sort([](const FileEntry& x, const FileEntry& y) { return x.RelativePath < y.RelativePath; });
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::RelativePath), "a");
    EXPECT_TRUE(catalogue.IsMarked(0));
    EXPECT_FALSE(catalogue.IsMarked(2));
}

TEST(FolderCatalogue, MarksFromAnotherThreadWhileRowsAreAppended) {
    FolderCatalogue catalogue;
    std::thread appender([&] {
        for (int i = 0; i < 20000; ++i) catalogue.AppendRow("f" + std::to_string(i), "1", "d");
    });
    for (int i = 0; i < 20000; ++i) catalogue.SetMarked(static_cast<std::size_t>(i % 100), true);
    appender.join();
    EXPECT_EQ(catalogue.Count(), 20000u);
}

}  // namespace
}  // namespace vantro
