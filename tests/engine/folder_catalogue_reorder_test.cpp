/*
 * Checks that Reorder applies a new order of rows whole or leaves the catalogue as it was. Each
 * test reads the revision first and passes it along with the order, which ties the order to the
 * rows it was worked out on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/folder_catalogue.h"

namespace vantro::engine {
namespace {

class FolderCatalogueReorderTest : public ::testing::Test {
protected:
    FolderCatalogueReorderTest() {
        catalogue_.AppendRow("a", "1", "2024-01-01 00:00:00");
        catalogue_.AppendRow("b", "2", "2024-01-02 00:00:00");
        catalogue_.AppendRow("c", "3", "FOLDER");
        catalogue_.SetMarked(1, true);
    }
    std::string Paths() const {
        std::string paths;
        for (const FileEntry& row : catalogue_.Rows()) paths += row.RelativePath + (row.Marked ? "*" : "");
        return paths;
    }
    FolderCatalogue catalogue_;
};

TEST_F(FolderCatalogueReorderTest, AppliesAPermutationWithTheMarks) {
    const std::uint64_t revision = catalogue_.Revision();
    // Each entry is the old index of the row for that place: {2, 0, 1} brings c, then a, then the
    // marked b, hence "cab*".
    EXPECT_TRUE(catalogue_.Reorder({2, 0, 1}, revision));
    EXPECT_EQ(Paths(), "cab*");
    EXPECT_NE(catalogue_.Revision(), revision);
    EXPECT_EQ(catalogue_.GetText(0, CatalogueColumn::DateText), "FOLDER");
}

TEST_F(FolderCatalogueReorderTest, RefusesAStaleRevisionOrNoPermutation) {
    const std::uint64_t revision = catalogue_.Revision();
    // Marking changes the revision, so the next order is refused although {2, 1, 0} is a valid
    // permutation.
    catalogue_.SetMarked(0, true);
    EXPECT_FALSE(catalogue_.Reorder({2, 1, 0}, revision));
    const std::uint64_t current = catalogue_.Revision();
    // Refused in turn: an index used twice, an index past the last row, and a list too short.
    EXPECT_FALSE(catalogue_.Reorder({0, 0, 1}, current));
    EXPECT_FALSE(catalogue_.Reorder({0, 1, 3}, current));
    EXPECT_FALSE(catalogue_.Reorder({0, 1}, current));
    EXPECT_EQ(Paths(), "a*b*c");
    EXPECT_EQ(catalogue_.Revision(), current);
}

}  // namespace
}  // namespace vantro::engine
