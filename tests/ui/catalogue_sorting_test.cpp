/*
 * Checks how catalogue rows are ordered, from single cells up to whole catalogues. CompareCells is
 * held to a table of signs and to the laws of a consistent order; SortCatalogue is then compared
 * with std::stable_sort over CatalogueComparator, for rows made from texts and from numbers. A
 * fixture with four rows shows the resulting orders and that marks move with their rows. The
 * remaining tests cover the sort order chosen by clicks on column headers and the texts and paths
 * derived from a row.
 */
#include "ui/catalogue_sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/catalogue_row_texts.h"
#include "ui/catalogue_sort_state.h"

#include "support/param_name.h"
#include "support/time_zone.h"

namespace vantro::ui {
namespace {

struct CellCase {
    const char* First;
    const char* Second;
    CompareKind Kind;
    // Compared for equality, so the result has to be exactly -1, 0 or 1 and not just any number of
    // the right sign.
    int Expected;  // sign of the comparison
};

// PrintToString quotes the cells and escapes stray bytes, which keeps the description of a failed
// case readable.
void PrintTo(const CellCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.First) << " vs " << ::testing::PrintToString(c.Second) << " as kind "
         << static_cast<int>(c.Kind) << ": sign " << c.Expected;
}

class CompareCellsTest : public ::testing::TestWithParam<CellCase> {};

// Swapping the cells must flip the sign, and a tie must be a tie both ways. A comparison that
// looks right in one direction only would fail here.
TEST_P(CompareCellsTest, OrdersBothWays) {
    const CellCase& c = GetParam();
    EXPECT_EQ(CompareCells(c.First, c.Second, c.Kind), c.Expected) << c.First << " vs " << c.Second;
    EXPECT_EQ(CompareCells(c.Second, c.First, c.Kind), -c.Expected) << c.Second << " vs " << c.First;
}

// 4294967296 is 2 to the 32nd and would become 0 if cut to 32 bits. Twenty nines do not fit in 64
// bits and tie with 9223372036854775807, so such values stop at the limit instead of wrapping. The
// "nan" row needs opposite signs both ways, which comparing a real NaN with < cannot give. "z"
// before 0xC3 holds only when bytes are compared as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CompareCellsTest,
    ::testing::Values(
        // Sizes are numbers: 9 before 10; no digits reads as 0, like a folder's "0".
        CellCase{"9", "10", CompareKind::Integer, -1}, CellCase{"", "0", CompareKind::Integer, 0},
        CellCase{" 12", "3", CompareKind::Integer, 1}, CellCase{"-1", "0", CompareKind::Integer, -1},
        CellCase{"12abc", "12", CompareKind::Integer, 0},
        // Sizes beyond 32 bits still order by value.
        CellCase{"4294967296", "2147483647", CompareKind::Integer, 1},
        CellCase{"99999999999999999999", "9223372036854775807", CompareKind::Integer, 0},
        CellCase{"-99999999999999999999", "-5", CompareKind::Integer, -1},
        CellCase{"+7", "\t7", CompareKind::Integer, 0}, CellCase{"1.5", "10", CompareKind::FloatingPoint, -1},
        CellCase{"x", "0", CompareKind::FloatingPoint, 0}, CellCase{"nan", "1", CompareKind::FloatingPoint, -1},
        // Ordinal text: capitals first, a prefix first.
        CellCase{"B", "a", CompareKind::Text, -1}, CellCase{"ab", "abc", CompareKind::Text, -1},
        CellCase{"z", "\xC3\xA9", CompareKind::Text, -1},
        // Without letter case, also beyond ASCII.
        CellCase{"A.txt", "a.txt", CompareKind::TextIgnoringCase, 0},
        CellCase{"a.txt", "B.txt", CompareKind::TextIgnoringCase, -1},
        CellCase{"\xC3\xA4pfel", "\xC3\x84PFEL", CompareKind::TextIgnoringCase, 0},
        CellCase{"\xD0\xB4", "\xD0\x94", CompareKind::TextIgnoringCase, 0},
        CellCase{"ab", "ABC", CompareKind::TextIgnoringCase, -1},
        // Bytes that are no UTF-8 sort after every character and by their value.
        CellCase{"\xFF", "\xFE", CompareKind::TextIgnoringCase, 1},
        CellCase{"\xC3", "\xC3\xA4", CompareKind::TextIgnoringCase, 1},
        CellCase{"a.txt", "\xC3\xA9.txt", CompareKind::TextIgnoringCase, -1},
        CellCase{"Z", "\xC3\xA9", CompareKind::TextIgnoringCase, -1},
        // Dates sort by time; folder rows come after every date.
        CellCase{"2024-01-02 00:00:00", "2024-10-01 00:00:00", CompareKind::TextIgnoringCase, -1},
        CellCase{"2099-12-31 23:59:59", "FOLDER", CompareKind::TextIgnoringCase, -1}),
    [](const auto& instance) {
        return vantro::testing::ParamName(std::string(instance.param.First) + "_vs_" + instance.param.Second,
                                          instance.index);
    });

// std::stable_sort needs a strict weak order: a comparison that contradicts itself on some mix of
// ASCII, other characters and stray bytes would scramble the rows.
TEST(CompareCells, TextWithoutCaseIsAConsistentOrder) {
    // The mix is chosen to provoke contradictions: pairs that differ in case alone, prefixes,
    // characters of one to four bytes, a lead byte without its continuation, and an encoded
    // surrogate (ED A0 80), which is not valid UTF-8.
    const std::vector<std::string> texts{"",
                                         "a",
                                         "A",
                                         "b",
                                         "Z",
                                         "_",
                                         "\xC3\xA9",
                                         "\xC3\x89",
                                         "\xC3\xA4"
                                         "b",
                                         "a\xC3\xA4",
                                         "\xFF",
                                         "\xC3",
                                         "\xC3(",
                                         "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80",
                                         "ab",
                                         "a\xFF",
                                         "\xCE\xB1",
                                         "\xCE\x91",
                                         "1",
                                         "FOLDER",
                                         "folder",
                                         "\xED\xA0\x80"};
    for (const CompareKind kind : {CompareKind::Text, CompareKind::TextIgnoringCase}) {
        for (const std::string& a : texts) {
            // A text must equal itself; an order that puts an item before itself is not a strict
            // weak order.
            EXPECT_EQ(CompareCells(a, a, kind), 0);
            for (const std::string& b : texts) {
                const int ab = CompareCells(a, b, kind);
                EXPECT_EQ(ab, -CompareCells(b, a, kind)) << a << " / " << b;
                for (const std::string& c : texts) {
                    const int bc = CompareCells(b, c, kind);
                    // Checks that "not after" carries over from a to b to c. As the signs are also
                    // antisymmetric, this covers ties too: if a ties with b and b with c, both a
                    // <= c and c <= a follow, so a ties with c.
                    if (ab <= 0 && bc <= 0) {
                        EXPECT_LE(CompareCells(a, c, kind), 0) << a << " / " << b << " / " << c;
                    }
                }
            }
        }
    }
}

// The catalogue is sorted on keys computed once per row; the result must be exactly what a stable
// sort with the row comparator gives, ties included, for every kind and direction.
TEST(SortCatalogue, KeysGiveTheComparatorsOrder) {
    // All texts differ as bytes, but several tie under some kind: "A.txt" and "a.txt" without
    // case, and words without digits when read as numbers. The two long texts share a long prefix
    // apart from case, so the difference comes late.
    const std::vector<std::string> texts{"b.txt",
                                         "A.txt",
                                         "a.txt",
                                         "\xC3\xA9t\xC3\xA9",
                                         "\xC3\x89T\xC3\x89",
                                         "\xFF",
                                         "\xC3",
                                         "\xC3(",
                                         "sub/",
                                         "Sub/x",
                                         "sub/X",
                                         "",
                                         "10",
                                         " 9",
                                         "-3",
                                         "1e3",
                                         "longer common prefix a",
                                         "LONGER COMMON PREFIX B",
                                         "\xF0\x9F\x98\x80",
                                         "\xCE\xB1",
                                         "\xCE\x91",
                                         "z",
                                         "_",
                                         "2024-01-01 00:00:00",
                                         "FOLDER"};
    std::vector<FileEntry> rows;
    // There are 25 texts, and 7 and 11 share no factor with 25, so each column holds every text
    // once, in its own order. Row 1, for instance, takes texts 1, 7 and 11. The columns therefore
    // sort differently, and a mix-up between them shows.
    for (std::size_t i = 0; i < texts.size(); ++i)
        rows.push_back(
            FileEntry::FromTexts(texts[i], texts[(i * 7) % texts.size()], texts[(i * 11) % texts.size()], i % 3 == 0));
    for (const CatalogueColumn column :
         {CatalogueColumn::RelativePath, CatalogueColumn::SizeText, CatalogueColumn::DateText}) {
        // Every kind is tried on every column, also where it does not suit the content, so numeric
        // kinds meet plain words and produce many ties.
        for (const CompareKind kind :
             {CompareKind::Integer, CompareKind::FloatingPoint, CompareKind::Text, CompareKind::TextIgnoringCase}) {
            for (const SortDirection direction : {SortDirection::Ascending, SortDirection::Descending}) {
                std::vector<FileEntry> expected = rows;
                // The reference result. Ties keep their original order in both directions, so
                // turning an ascending result round would not match the descending one.
                std::stable_sort(expected.begin(), expected.end(), CatalogueComparator(column, direction, kind));
                FolderCatalogue catalogue;
                // Each combination starts again from the same unsorted rows; a stable result
                // depends on the starting order as soon as there are ties.
                catalogue.Assign(rows);
                SortCatalogue(catalogue, column, direction, kind);
                const std::vector<FileEntry> sorted = catalogue.Rows();
                // Stops here if rows were lost or added, since the loop below uses one index for
                // both lists.
                ASSERT_EQ(sorted.size(), expected.size());
                for (std::size_t i = 0; i < sorted.size(); ++i) {
                    // Paths are unique in this data, so a path identifies its row and two tied
                    // rows in the wrong order are noticed.
                    EXPECT_EQ(sorted[i].RelativePath, expected[i].RelativePath)
                        << "row " << i << " column " << static_cast<int>(column) << " kind " << static_cast<int>(kind)
                        << (direction == SortDirection::Ascending ? " up" : " down");
                    // A mark has to move with its row; paths alone would not show marks left at
                    // their old positions.
                    EXPECT_EQ(sorted[i].Marked, expected[i].Marked);
                }
            }
        }
    }
}

// Rows from numbers sort as the same rows from their texts do, by either route: the order worked out
// outside the lock, and the comparator the catalogue runs when rows changed meanwhile.
TEST(CatalogueSorting, RowsFromNumbersSortAsTheirTexts) {
    // The texts are made from the seconds in a time zone. Where clocks are set back an hour of
    // local times repeats, and texts could then sort differently from the numbers behind them; UTC
    // has no such hour.
    const vantro::testing::ScopedTimeZone zone("UTC");
    struct Row {
        const char* Path;
        RowKind Kind;
        std::int64_t Size;
        std::int64_t Seconds;
    };
    // 1714557600 is 2024-05-01 10:00:00 in UTC and 1714557599 one second earlier. Two rows share
    // the earlier time, which tests a tie, and the sizes 9, 10 and 100 would sort differently as
    // text. The negative size and the folder with zeros cover the low end.
    const Row rows[] = {{"b.txt", RowKind::File, 10, 1714557600},
                        {"A.txt", RowKind::Link, 9, 1672531200},
                        {"sub/", RowKind::Folder, 0, 0},
                        {"a.txt", RowKind::File, 100, 1714557599},
                        {"c.txt", RowKind::File, -3, 1714557599}};
    const auto names = [](const FolderCatalogue& catalogue) {
        std::vector<std::string> result;
        for (const FileEntry& row : catalogue.Rows()) result.push_back(row.RelativePath);
        return result;
    };
    for (const CatalogueColumn column :
         {CatalogueColumn::RelativePath, CatalogueColumn::SizeText, CatalogueColumn::DateText}) {
        for (const SortDirection direction : {SortDirection::Ascending, SortDirection::Descending}) {
            SCOPED_TRACE(static_cast<int>(column) * 2 + static_cast<int>(direction));
            FolderCatalogue fromTexts;
            FolderCatalogue fromNumbers;
            FolderCatalogue byComparator;
            for (const Row& row : rows) {
                fromNumbers.AppendEntry(row.Path, row.Kind, row.Size, FileTime{row.Seconds, 0});
                byComparator.AppendEntry(row.Path, row.Kind, row.Size, FileTime{row.Seconds, 0});
                // The texts are read back from the row just appended to fromNumbers, at Count() -
                // 1, so that catalogue has to be filled first. Both catalogues then hold the same
                // values in different forms.
                fromTexts.AppendRow(row.Path, fromNumbers.GetText(fromNumbers.Count() - 1, CatalogueColumn::SizeText),
                                    fromNumbers.GetText(fromNumbers.Count() - 1, CatalogueColumn::DateText));
            }
            // Uses the kind that belongs to the column, because numbers and texts are meant to
            // agree under that one.
            const CompareKind kind = CompareKindOfColumn(column);
            SortCatalogue(fromTexts, column, direction, kind);
            SortCatalogue(fromNumbers, column, direction, kind);
            // The second route: the catalogue applies the comparator to its own rows instead of
            // going through SortCatalogue.
            byComparator.Sort(CatalogueComparator(column, direction, kind));
            EXPECT_EQ(names(fromNumbers), names(fromTexts));
            EXPECT_EQ(names(byComparator), names(fromTexts));
            EXPECT_EQ(fromNumbers.GetRow(0).KeepsTexts, false) << "sorting keeps the rows as they were";
        }
    }
}

// Four rows whose order differs from column to column: as numbers the sizes run 9, 10, 100, while
// as text "9" would come last. Two of the dates are one second apart, and two of the paths differ
// only in case.
class CatalogueSortingTest : public ::testing::Test {
protected:
    FolderCatalogue catalogue_;

    void SetUp() override {
        catalogue_.AppendRow("b.txt", "10", "2024-05-01 10:00:00");
        catalogue_.AppendRow("A.txt", "9", "2023-01-01 00:00:00");
        catalogue_.AppendRow("sub/", "0", "FOLDER");
        catalogue_.AppendRow("a.txt", "100", "2024-05-01 09:59:59");
        // Marks are set by position, so these indexes are right only while the rows are in the
        // order of the calls above.
        catalogue_.SetMarked(0, true);  // b.txt
        catalogue_.SetMarked(3, true);  // a.txt
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const FileEntry& row : catalogue_.Rows()) names.push_back(row.RelativePath);
        return names;
    }
    // Lists marked rows in their current order, so it shows both which rows are marked and where
    // they went.
    std::vector<std::string> MarkedNames() const {
        std::vector<std::string> names;
        for (const FileEntry& row : catalogue_.Rows())
            if (row.Marked) names.push_back(row.RelativePath);
        return names;
    }
    void Sort(CatalogueColumn column, SortDirection direction) {
        SortCatalogue(catalogue_, column, direction, CompareKindOfColumn(column));
    }
};

using NameList = std::vector<std::string>;

// The sorts run one after another on the same catalogue, each starting from the order the previous
// one left. That matters for ties only, and sizes and dates have none here.
TEST_F(CatalogueSortingTest, EachColumnBothDirectionsWithMarksTravelling) {
    Sort(CatalogueColumn::SizeText, SortDirection::Ascending);
    EXPECT_EQ(Names(), (NameList{"sub/", "A.txt", "b.txt", "a.txt"}));
    Sort(CatalogueColumn::SizeText, SortDirection::Descending);
    EXPECT_EQ(Names(), (NameList{"a.txt", "b.txt", "A.txt", "sub/"}));
    EXPECT_EQ(MarkedNames(), (NameList{"a.txt", "b.txt"}));

    Sort(CatalogueColumn::DateText, SortDirection::Ascending);
    // Folder rows hold the word FOLDER as their date, and letters sort after digits, so they end
    // up behind all dates.
    EXPECT_EQ(Names(), (NameList{"A.txt", "a.txt", "b.txt", "sub/"}));
    Sort(CatalogueColumn::DateText, SortDirection::Descending);
    EXPECT_EQ(Names(), (NameList{"sub/", "b.txt", "a.txt", "A.txt"}));

    Sort(CatalogueColumn::RelativePath, SortDirection::Descending);
    // a.txt stands before A.txt because the descending date sort just before left them so. They
    // tie without case, and a descending sort does not reverse ties. Changing the sort above could
    // change this line.
    EXPECT_EQ(Names(), (NameList{"sub/", "b.txt", "a.txt", "A.txt"}));
    EXPECT_EQ(MarkedNames(), (NameList{"b.txt", "a.txt"}));
    EXPECT_EQ(catalogue_.CountMarked(), 2u);
}

TEST_F(CatalogueSortingTest, NamesWithoutLetterCaseKeepTheirOrderAmongEquals) {
    Sort(CatalogueColumn::RelativePath, SortDirection::Ascending);
    // A.txt and a.txt are equal without case; the sort is stable, so they keep their relative order.
    EXPECT_EQ(Names(), (NameList{"A.txt", "a.txt", "b.txt", "sub/"}));
}

// A click on a new column starts ascending and a second click on the same one reverses it. The
// numbers passed in are column positions: 0 is the path and 1 the size.
TEST(CatalogueSortState, NewColumnAscendsSameColumnTurnsRound) {
    CatalogueSortState state;
    // Before the first click there is no order at all, rather than a default one.
    EXPECT_FALSE(state.Current().has_value());

    auto order = state.ClickColumn(1);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->Column, CatalogueColumn::SizeText);
    EXPECT_EQ(order->Kind, CompareKind::Integer);
    EXPECT_EQ(order->Direction, SortDirection::Ascending);

    // The same column as before, so only the direction changes.
    order = state.ClickColumn(1);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->Direction, SortDirection::Descending);

    // Whatever the previous direction, another column starts ascending.
    order = state.ClickColumn(0);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->Column, CatalogueColumn::RelativePath);
    EXPECT_EQ(order->Kind, CompareKind::TextIgnoringCase);
    EXPECT_EQ(order->Direction, SortDirection::Ascending);

    // Positions outside the table give no order and leave the state alone: the checks below still
    // find the path column ascending, so a stray click does not count as a change of column.
    EXPECT_FALSE(state.ClickColumn(3).has_value());
    EXPECT_FALSE(state.ClickColumn(-1).has_value());
    ASSERT_TRUE(state.Current().has_value());
    EXPECT_EQ(state.Current()->Column, CatalogueColumn::RelativePath);
    EXPECT_EQ(state.Current()->Direction, SortDirection::Ascending);
}

TEST(CatalogueRowTexts, DisplayNameIsTheLastName) {
    EXPECT_EQ(DisplayName("photos/2019/img.jpg"), "img.jpg");
    EXPECT_EQ(DisplayName("img.jpg"), "img.jpg");
    // The slash that marks a folder belongs to its name, so the search for the last separator has
    // to pass over a slash at the very end. Otherwise the result here would be empty.
    EXPECT_EQ(DisplayName("photos/2019/"), "2019/");
    EXPECT_EQ(DisplayName("photos/"), "photos/");
    EXPECT_EQ(DisplayName("a"), "a");
    // An empty path gives an empty name, with no separator to find.
    EXPECT_EQ(DisplayName(""), "");
}

TEST(CatalogueRowTexts, InfoTipShowsNameSizeAndDate) {
    const FileEntry entry = FileEntry::FromTexts("sub/report.pdf", "2048", "2024-05-01 10:00:00");
    // The tip shows the last name and not the whole relative path; size and date are the texts of
    // the row, one a line.
    EXPECT_EQ(InfoTipText(entry), "report.pdf\n2048\n2024-05-01 10:00:00");
}

TEST(CatalogueRowTexts, RowPathJoinsFolderAndRow) {
    EXPECT_EQ(RowFilePath("/data/", "sub/a.txt"), "/data/sub/a.txt");
    // The missing slash is added, so both spellings of the folder give one path and no doubled
    // slash.
    EXPECT_EQ(RowFilePath("/data", "sub/a.txt"), "/data/sub/a.txt");
    // With either part empty the result is empty. Joining anyway would give a path relative to the
    // working directory here, and the folder itself in the case below.
    EXPECT_EQ(RowFilePath("", "sub/a.txt"), "");
    EXPECT_EQ(RowFilePath("/data/", ""), "");
}

}  // namespace
}  // namespace vantro::ui
