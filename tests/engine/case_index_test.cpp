/*
 * Checks the index that finds catalogue rows by path, both in the exact spelling and in one that
 * differs by case alone. A catalogue is filled first, the index is built from it, and searches
 * then pass the same catalogue along with the path. The expected answers are row numbers, which
 * follow the order of appending, so the order of the fill lists matters. One group of tests uses
 * small and generated catalogues, the other a shared fixture of about five thousand rows.
 */
#include "engine/plan/case_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantro::engine {
namespace {

// Row numbers equal positions in the list, which is what lets the tests below state expected rows
// as plain numbers. Kind, size and time are the same throughout, as the searches go by path.
void Fill(FolderCatalogue& catalogue, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) catalogue.AppendEntry(path, RowKind::File, 1, {});
}

TEST(CaseIndex, TellsExactFromOtherCaseAndNamesTheFirstOtherRow) {
    FolderCatalogue catalogue;
    Fill(catalogue, {"a/Photo.jpg", "b.txt", "a/PHOTO.jpg", "a/photo.JPG", "B.TXT"});
    CaseIndex index;
    index.Build(catalogue);
    struct Case {
        std::string Path;
        bool Exact;
        // Meaningful only where Exact is true; the zeros in the other cases are fillers and are
        // not compared.
        std::size_t ExactRow;
        std::optional<std::size_t> OtherRow;
    };
    // The catalogue holds three spellings of one photo in rows 0, 2 and 3. Searching a/PHOTO.jpg
    // hits row 2 exactly and names row 0 as the other, the lowest row that is not the exact one.
    const Case cases[] = {
        {"a/Photo.jpg", true, 0, 2},   // the other spellings come after it
        {"a/photo.jpg", false, 0, 0},  // none exact: the first row in another case
        {"a/PHOTO.jpg", true, 2, 0},       {"B.TXT", true, 4, 1},
        {"c.txt", false, 0, std::nullopt}, {"", false, 0, std::nullopt},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.Path);
        const CaseIndex::Match match = index.Find(catalogue, expected.Path);
        EXPECT_EQ(match.Exact, expected.Exact);
        if (expected.Exact) {
            EXPECT_EQ(match.ExactRow, expected.ExactRow);
        }
        EXPECT_EQ(match.OtherRow, expected.OtherRow);
        if (expected.OtherRow) {
            EXPECT_EQ(match.OtherPath, catalogue.GetText(*expected.OtherRow, CatalogueColumn::RelativePath));
        }
    }
}

// Every row of a large catalogue is found under its own path and under its upper-cased one, and a
// catalogue of none or one row answers too.
TEST(CaseIndex, FindsEveryRowOfCataloguesOfAnySize) {
    // Zero to three rows cover the smallest tables a search can meet, where an off-by-one at
    // either end would show first.
    for (const std::size_t rows : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5000}}) {
        SCOPED_TRACE(rows);
        std::vector<std::string> paths;
        // The row number in the file name keeps paths distinct even without regard to case, so no
        // row may report another spelling when searched exactly.
        for (std::size_t row = 0; row < rows; ++row)
            paths.push_back("folder" + std::to_string(row % 37) + "/f" + std::to_string(row));
        FolderCatalogue catalogue;
        Fill(catalogue, paths);
        CaseIndex index;
        index.Build(catalogue);
        for (std::size_t row = 0; row < rows; ++row) {
            const CaseIndex::Match exact = index.Find(catalogue, paths[row]);
            ASSERT_TRUE(exact.Exact) << paths[row];
            ASSERT_EQ(exact.ExactRow, row);
            ASSERT_FALSE(exact.OtherRow);
            std::string upper = paths[row];
            // Changes ASCII letters alone, which is enough for these generated names; digits and
            // the slash stay. Each path holds letters, so the result always differs from the
            // original.
            for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            const CaseIndex::Match other = index.Find(catalogue, upper);
            ASSERT_FALSE(other.Exact);
            ASSERT_EQ(other.OtherRow, row);
        }
        EXPECT_FALSE(index.Find(catalogue, "absent").Exact);
    }
}

// A second build forgets the first catalogue's rows.
TEST(CaseIndex, ABuildReplacesWhatAnEarlierOneHeld) {
    FolderCatalogue first;
    Fill(first, {"x", "y", "z", "w"});
    FolderCatalogue second;
    Fill(second, {"only"});
    CaseIndex index;
    // Searching before any build must answer "not found" rather than fail.
    EXPECT_FALSE(index.Find(first, "x").Exact);  // never built
    index.Build(first);
    index.Build(second);
    // "x" was row 0 of the first catalogue and the second also has a row 0, so a leftover entry
    // would point at a row that exists but has another path.
    EXPECT_FALSE(index.Find(second, "x").Exact);
    EXPECT_TRUE(index.Find(second, "ONLY").OtherRow.has_value());
}

// Enough rows that the table of run starts has many runs, with the pairs that differ in case far apart.
class CaseIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 5000; ++i)
            static_cast<void>(catalogue.AppendEntry("d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".jpg",
                                                    RowKind::File, 1, {}));
        // These rows follow the 5000 generated ones: photo is row 5000 and spelling row 5002, so
        // for a third spelling the photo row is the first match.
        photo = catalogue.AppendEntry("Photos/Beach.JPG", RowKind::File, 1, {});
        static_cast<void>(catalogue.AppendEntry("d7/unique.txt", RowKind::File, 1, {}));
        spelling = catalogue.AppendEntry("photos/beach.jpg", RowKind::File, 1, {});
        greek = catalogue.AppendEntry("\xce\xa3.txt", RowKind::File, 1, {});  // capital sigma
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
        // An empty text also stands for a missing OtherRow, so path and row are checked to agree
        // about there being a match.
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

// The per-row question concerns partners inside the catalogue. The sigma row is found by a search
// in the other case, yet has no second row of its own, so the answer is false.
TEST_F(CaseIndexTest, OnlyRowsWithAnotherSpellingMayHaveOne) {
    EXPECT_TRUE(index.MayHaveOtherSpelling(photo));
    EXPECT_TRUE(index.MayHaveOtherSpelling(spelling));
    EXPECT_FALSE(index.MayHaveOtherSpelling(greek));
    std::size_t shared = 0;
    // Counts over the whole catalogue: the two beach rows are the only pair, so 2 also rules out
    // false alarms among the 5004 rows.
    for (std::size_t row = 0; row < catalogue.Count(); ++row) shared += index.MayHaveOtherSpelling(row) ? 1 : 0;
    EXPECT_EQ(shared, 2u) << "no hash is shared by chance among a few thousand names";
    EXPECT_FALSE(index.MayHaveOtherSpelling(catalogue.Count())) << "past the end";
}

}  // namespace
}  // namespace vantro::engine
