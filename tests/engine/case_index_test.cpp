#include "engine/case_index.h"

#include <gtest/gtest.h>

#include <string>

namespace vantro {
namespace {

// Enough rows that the table of run starts has many runs, with the pairs that differ in case far apart.
class CaseIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5000; ++i)
            static_cast<void>(catalogue.AppendEntry("d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".jpg",
                                                    RowKind::File, 1, 0));
        photo = catalogue.AppendEntry("Photos/Beach.JPG", RowKind::File, 1, 0);
        static_cast<void>(catalogue.AppendEntry("d7/unique.txt", RowKind::File, 1, 0));
        spelling = catalogue.AppendEntry("photos/beach.jpg", RowKind::File, 1, 0);
        greek = catalogue.AppendEntry("\xce\xa3.txt", RowKind::File, 1, 0);  // capital sigma
        index.Build(catalogue);
    }

    FolderCatalogue catalogue;
    CaseIndex index;
    std::size_t photo = 0;
    std::size_t spelling = 0;
    std::size_t greek = 0;
};

TEST_F(CaseIndexTest, FindsTheExactRowAndTheFirstOtherSpelling) {
    const struct {
        const char* Path;
        bool Exact;
        const char* Other;  // empty: none
    } cases[] = {
        {"Photos/Beach.JPG", true, "photos/beach.jpg"},
        {"PHOTOS/BEACH.jpg", false, "Photos/Beach.JPG"},
        {"d7/unique.txt", true, ""},
        {"D7/Unique.TXT", false, "d7/unique.txt"},
        {"d3/f3.jpg", true, ""},
        {"\xcf\x83.txt", false, "\xce\xa3.txt"},  // small sigma
        {"nowhere.txt", false, ""},
    };
    for (const auto& test : cases) {
        const CaseIndex::Match match = index.Find(catalogue, test.Path);
        EXPECT_EQ(match.Exact, test.Exact) << test.Path;
        EXPECT_EQ(match.OtherPath, test.Other) << test.Path;
        EXPECT_EQ(match.OtherRow.has_value(), test.Other[0] != 0) << test.Path;
    }
    EXPECT_EQ(index.Find(catalogue, "photos/beach.jpg").ExactRow, spelling);
}

TEST_F(CaseIndexTest, OnlyRowsWithAnotherSpellingMayHaveOne) {
    EXPECT_TRUE(index.MayHaveOtherSpelling(photo));
    EXPECT_TRUE(index.MayHaveOtherSpelling(spelling));
    EXPECT_FALSE(index.MayHaveOtherSpelling(greek));
    std::size_t shared = 0;
    for (std::size_t row = 0; row < catalogue.Count(); ++row) shared += index.MayHaveOtherSpelling(row) ? 1 : 0;
    EXPECT_EQ(shared, 2u) << "no hash is shared by chance among a few thousand names";
    EXPECT_FALSE(index.MayHaveOtherSpelling(catalogue.Count())) << "past the end";
}

TEST(CaseIndex, AnEmptyCatalogueFindsNothing) {
    FolderCatalogue empty;
    CaseIndex index;
    index.Build(empty);
    const CaseIndex::Match match = index.Find(empty, "a");
    EXPECT_FALSE(match.Exact);
    EXPECT_FALSE(match.OtherRow.has_value());
}

}  // namespace
}  // namespace vantro
