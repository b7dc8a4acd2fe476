/*
 * Checks the catalogue that holds a folder's rows, each made either from texts with AppendRow or
 * from numbers with AppendEntry. Rows from numbers yield their texts on demand, and rows from
 * texts yield numbers read out of them; setting a text turns the first sort into the second.
 * Further tests follow marks, texts and attributes while rows are removed, sorted, copied with
 * Assign or moved with TakeRowsOf, and check the revision that tells a view to refresh. One test
 * uses a catalogue from two threads at once, and the last ones cover the packing of attributes,
 * including more distinct sets than can be shared.
 */
#include "engine/folder_catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/time_zone.h"

namespace vantro::engine {
namespace {

TEST(FolderCatalogue, RowsKeepTheirTextsAndMarksThroughEdits) {
    FolderCatalogue catalogue;
    // AppendRow returns the index of the new row, so the three calls give 0, 1 and 2.
    EXPECT_EQ(catalogue.AppendRow("a.txt", "12", "2019-01-11 17:03:09"), 0u);
    EXPECT_EQ(catalogue.AppendRow("e/", "0", "FOLDER"), 1u);
    // The empty path is a legal row, not a missing one; GetRow(1) must still give it back after
    // the removal below.
    EXPECT_EQ(catalogue.AppendRow("", "0", "FOLDER"), 2u);
    catalogue.SetMarked(1, true);
    catalogue.SetText(0, CatalogueColumn::SizeText, "123456");
    // The path is fixed once the row exists: a SetText on this column is dropped without an error.
    catalogue.SetText(0, CatalogueColumn::RelativePath, "ignored");

    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::RelativePath), "a.txt");
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::SizeText), "123456");
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::DateText), "2019-01-11 17:03:09");
    EXPECT_TRUE(catalogue.GetRow(1).IsFolder());
    EXPECT_TRUE(catalogue.IsMarked(1));
    EXPECT_EQ(catalogue.CountMarked(), 1u);

    // Later rows move down by one and take their marks along, so the mark set at index 1 is now
    // found at index 0.
    catalogue.RemoveRow(0);
    EXPECT_EQ(catalogue.Count(), 2u);
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::RelativePath), "e/");
    EXPECT_TRUE(catalogue.IsMarked(0));
    EXPECT_EQ(catalogue.GetRow(1).RelativePath, "");
}

TEST(FolderCatalogue, RowsFromNumbersShowTheTextsAScanWrites) {
    // Date texts are written in local time, so the expected strings hold only while the zone is
    // pinned to UTC.
    const vantro::testing::ScopedTimeZone zone("UTC");
    struct Case {
        RowKind Kind;
        std::int64_t Size;
        FileTime ModificationTime;
        const char* SizeText;
        const char* DateText;
    };
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    // A time is whole seconds plus nanoseconds that count upwards, so {-1, 999'999'999} lies one
    // nanosecond before 1970 and shows 23:59:59. The last two cases are the ends of the 64-bit
    // seconds, whose years no longer fit a 32-bit int such as the year in struct tm; the lowest
    // value is written as -kMost - 1 because its positive counterpart does not exist.
    const Case cases[] = {
        {RowKind::File, 1234, {1547226189, 0}, "1234", "2019-01-11 17:03:09"},
        {RowKind::Link, 5'000'000'000, {1547226189, 999'999'999}, "5000000000", "2019-01-11 17:03:09"},
        {RowKind::File, 0, {-1, 999'999'999}, "0", "1969-12-31 23:59:59"},  // rounded down before 1970 too
        {RowKind::Folder, 0, {1547226189, 0}, "0", "FOLDER"},
        {RowKind::Folder, 7, {}, "7", "FOLDER"},
        // Beyond one count of nanoseconds (1677 to 2262), as ext4 and tmpfs keep them.
        {RowKind::File, 1, {10'413'792'000, 500'000'000}, "1", "2300-01-01 00:00:00"},
        {RowKind::File, 2, {15'031'526'400, 250'000'000}, "2", "2446-05-01 00:00:00"},
        {RowKind::File, 3, {-9'223'372'037, 0}, "3", "1677-09-21 00:12:43"},
        {RowKind::File, 4, {-9'223'372'037, 145'224'192}, "4", "1677-09-21 00:12:43"},  // the lowest count's
        {RowKind::Link, 4, {-9'223'372'036, 854'775'808}, "4", "1677-09-21 00:12:44"},
        {RowKind::File, 5, {kMost, 999'999'999}, "5", "292277026596-12-04 15:30:07"},
        {RowKind::File, 6, {-kMost - 1, 0}, "6", "-292277022657-01-27 08:29:52"},
    };
    FolderCatalogue catalogue;
    for (const Case& test : cases) catalogue.AppendEntry("p", test.Kind, test.Size, test.ModificationTime);
    // Has to stop the test on failure, since the loop below uses the row index to reach into
    // cases.
    ASSERT_EQ(catalogue.Count(), std::size(cases));
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        SCOPED_TRACE(i);
        const Case& test = cases[i];
        EXPECT_EQ(catalogue.GetText(i, CatalogueColumn::SizeText), test.SizeText);
        EXPECT_EQ(catalogue.GetText(i, CatalogueColumn::DateText), test.DateText);
        const FileEntry row = catalogue.GetRow(i);
        EXPECT_EQ(row.SizeText(), test.SizeText);
        EXPECT_EQ(row.DateText(), test.DateText);
        EXPECT_EQ(row.Kind, test.Kind);
        EXPECT_EQ(catalogue.Kind(i), test.Kind);
        EXPECT_EQ(row.Size, test.Size);
        // A folder row drops the time it was given: the case with 1547226189 seconds comes back as
        // an empty FileTime.
        EXPECT_TRUE(row.ModificationTime == (test.Kind == RowKind::Folder ? FileTime{} : test.ModificationTime));
        // The row is still held as numbers; asking for its texts above must not have changed that.
        EXPECT_FALSE(row.KeepsTexts);
        EXPECT_TRUE(catalogue.Numbers(i)->ModificationTime == row.ModificationTime);
    }
    // Rows handed back and forth (sorting, content files) stay rows from numbers.
    FolderCatalogue copy;
    // Assign takes full rows, so kind and nanoseconds have to survive the trip; had they gone
    // through the texts, a link would come back as a file and the fraction of a second would be
    // lost.
    copy.Assign(catalogue.Rows());
    EXPECT_EQ(copy.GetRow(1).Kind, RowKind::Link);
    EXPECT_TRUE(copy.GetRow(1).ModificationTime == cases[1].ModificationTime);
    EXPECT_FALSE(copy.GetRow(1).KeepsTexts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FileTime expected = cases[i].Kind == RowKind::Folder ? FileTime{} : cases[i].ModificationTime;
        EXPECT_TRUE(copy.GetRow(i).ModificationTime == expected) << i;
    }
}

TEST(FolderCatalogue, RowsFromTextsKeepThemAndReadTheirNumbersFromThem) {
    struct Case {
        const char* SizeText;
        const char* DateText;
        std::int64_t Size;
        RowKind Kind;
    };
    // The size is read as far as the text starts with a number: "  12abc" gives 12, "007" gives 7
    // and an empty text gives 0. The kind hangs on the exact date text "FOLDER", so "folder" is a
    // file. Whatever is read, the texts themselves come back unchanged, blanks and zeros included.
    const Case cases[] = {
        {"  12abc", "11.01.2019 17:03", 12, RowKind::File},
        {"-5", "2019-01-11 17:03:09", -5, RowKind::File},
        {"007", "", 7, RowKind::File},
        {"0", "FOLDER", 0, RowKind::Folder},
        {"3", "folder", 3, RowKind::File},
        {"", "FOLDER", 0, RowKind::Folder},
    };
    FolderCatalogue catalogue;
    for (const Case& test : cases) catalogue.AppendRow("p", test.SizeText, test.DateText);
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        SCOPED_TRACE(i);
        const FileEntry row = catalogue.GetRow(i);
        EXPECT_TRUE(row.KeepsTexts);
        EXPECT_EQ(row.SizeText(), cases[i].SizeText);
        EXPECT_EQ(row.DateText(), cases[i].DateText);
        EXPECT_EQ(catalogue.GetText(i, CatalogueColumn::SizeText), cases[i].SizeText);
        EXPECT_EQ(catalogue.GetText(i, CatalogueColumn::DateText), cases[i].DateText);
        EXPECT_EQ(row.Size, cases[i].Size);
        EXPECT_EQ(row.Kind, cases[i].Kind);
    }
}

TEST(FolderCatalogue, ATextSetOnARowFromNumbersKeepsTheOtherAsShown) {
    const vantro::testing::ScopedTimeZone zone("UTC");
    FolderCatalogue catalogue;
    catalogue.AppendEntry("a", RowKind::File, 42, {1547226189, 0});
    catalogue.AppendEntry("e/", RowKind::Folder, 0, {});
    catalogue.SetMarked(0, true);
    // One text alone can't be laid over numbers, so the row becomes a row from texts and the date
    // it showed until now is kept as its other text.
    catalogue.SetText(0, CatalogueColumn::SizeText, "x");
    catalogue.SetText(1, CatalogueColumn::SizeText, "9");
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::SizeText), "x");
    EXPECT_EQ(catalogue.GetText(0, CatalogueColumn::DateText), "2019-01-11 17:03:09");
    EXPECT_TRUE(catalogue.IsMarked(0));
    // The old 42 is gone: the size is now read from "x", which has no digits, and so is 0.
    EXPECT_EQ(catalogue.GetRow(0).Size, 0);
    EXPECT_EQ(catalogue.GetText(1, CatalogueColumn::DateText), "FOLDER");
    // The kept date text "FOLDER" is what still makes this a folder after its size was set to 9.
    EXPECT_TRUE(catalogue.GetRow(1).IsFolder());
    EXPECT_EQ(catalogue.GetRow(1).Size, 9);
}

TEST(FolderCatalogue, TakingRowsReplacesTheOldOnesAndEmptiesTheGiver) {
    FolderCatalogue loaded;
    // One row from texts and one from numbers, so that the move is tested for both forms; the
    // blank in " 7" would be lost if the size went through a number.
    static_cast<void>(loaded.AppendRow("new.txt", " 7", "another form of date"));
    static_cast<void>(loaded.AppendEntry("shown/", RowKind::Folder, 0, {}));
    FolderCatalogue shown;
    static_cast<void>(shown.AppendRow("old.txt", "1", "2019-01-11 17:03:09"));
    const std::uint64_t before = shown.Revision();

    shown.TakeRowsOf(loaded);

    ASSERT_EQ(shown.Count(), 2u);
    EXPECT_EQ(shown.GetText(0, CatalogueColumn::SizeText), " 7");
    EXPECT_EQ(shown.GetText(0, CatalogueColumn::DateText), "another form of date");
    EXPECT_EQ(shown.GetText(1, CatalogueColumn::DateText), "FOLDER");
    EXPECT_NE(shown.Revision(), before) << "a view must refresh";
    EXPECT_EQ(loaded.Count(), 0u);
    std::vector<std::string> visited;
    // VisitTexts hands out the texts of each row in order and returns how many rows it visited;
    // the row from numbers gets its "0" and "FOLDER" made up for the call.
    EXPECT_EQ(shown.VisitTexts([&visited](const RowTexts& row) {
        visited.push_back(std::string(row.RelativePath) + "|" + std::string(row.SizeText) + "|" +
                          std::string(row.DateText));
    }),
              2u);
    EXPECT_EQ(visited, (std::vector<std::string>{"new.txt| 7|another form of date", "shown/|0|FOLDER"}));
}

TEST(FolderCatalogue, MarkedRowsAreTheMarkedOnesInOrderWithTheirPlaces) {
    FolderCatalogue catalogue;
    for (const char* path : {"a", "b/", "c", "d", "e"})
        static_cast<void>(catalogue.AppendEntry(path, RowKind::File, 3, {}));
    EXPECT_TRUE(catalogue.MarkedRows().empty());
    // Marked in the order 3, 1 on purpose: the result must follow the order of the rows, not that
    // of the marking.
    catalogue.SetMarked(3, true);
    catalogue.SetMarked(1, true);
    const std::vector<MarkedRow> marked = catalogue.MarkedRows();
    ASSERT_EQ(marked.size(), 2u);
    // Index is the place in the whole catalogue, not in this list, so it can be passed on to calls
    // such as SetMarked while the rows stay put.
    EXPECT_EQ(marked[0].Index, 1u);
    EXPECT_EQ(marked[0].Row.RelativePath, "b/");
    EXPECT_TRUE(marked[0].Row.Marked);
    EXPECT_EQ(marked[1].Index, 3u);
    EXPECT_EQ(marked[1].Row.ListedSize(), 3);
}

TEST(FolderCatalogue, IndexPastTheEndIsHarmless) {
    FolderCatalogue catalogue;
    // Every call here uses an index the empty catalogue does not have: changes do nothing,
    // IsMarked gives false and GetText an empty text. The test with two threads relies on this
    // too.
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
    // The order looks at the path alone; the mark set on "a" at index 1 must arrive with it at
    // index 0.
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
    // Marks may come before the row they name exists and are then ignored, so how many rows end up
    // marked depends on timing, and the test checks the row count alone.
    for (int i = 0; i < 20000; ++i) catalogue.SetMarked(static_cast<std::size_t>(i % 100), true);
    // Needed before Count, so that all rows are in, and before the thread object goes, since
    // destroying a joinable std::thread ends the program.
    appender.join();
    EXPECT_EQ(catalogue.Count(), 20000u);
}

}  // namespace
}  // namespace vantro::engine

namespace vantro::engine {
namespace {

// The attributes a scan read survive the row's packing, beside every time the row may hold (a wide
// one's bytes lie between the path and them) and with or without the digest that only entries with
// extended attributes have; a row from texts, or one given texts, carries none.
TEST(FolderCatalogue, RowsFromNumbersKeepTheAttributesTheScanRead) {
    EntryAttributes plain;
    // Has the set-user-ID bit above the nine permission bits, so a mode cut down to 0777 would
    // show.
    plain.Mode = 04755;
    plain.Owner = 1000;
    // Above 2'147'483'647, so a group held in a signed 32-bit field would come back negative.
    plain.Group = 4'000'000'000U;
    EntryAttributes withXattrs = plain;
    withXattrs.XattrsRead = true;
    withXattrs.HasXattrs = true;
    withXattrs.XattrDigest = 0x0123456789ABCDEFULL;
    // Attributes that were looked for and not found differ from plain, where nobody looked; the
    // two must not merge in the packed row.
    EntryAttributes readNone = plain;
    readNone.XattrsRead = true;
    // The time of "wide.txt" lies far below -9'223'372'037 seconds, about the lowest that one
    // 64-bit count of nanoseconds can hold, so this row needs the wider form. The last case has no
    // attributes, which is not the same as attributes that are all zero.
    const struct {
        const char* Path;
        RowKind Kind;
        FileTime Time;
        std::optional<EntryAttributes> Attributes;
    } cases[] = {
        {"plain.txt", RowKind::File, {1'700'000'000, 123'456'789}, plain},
        {"xattrs.txt", RowKind::File, {1'700'000'000, 1}, withXattrs},
        {"none read", RowKind::Link, {1'700'000'000, 0}, readNone},
        {"wide.txt", RowKind::File, {-20'000'000'000, 999'999'999}, withXattrs},
        {"folder/", RowKind::Folder, {}, plain},
        {"no attributes", RowKind::File, {5, 0}, std::nullopt},
    };
    FolderCatalogue catalogue;
    for (const auto& c : cases) catalogue.AppendEntry(c.Path, c.Kind, 42, c.Time, c.Attributes);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Path);
        const FileEntry row = catalogue.GetRow(i);
        EXPECT_EQ(row.RelativePath, cases[i].Path);
        EXPECT_EQ(row.ModificationTime, cases[i].Time);
        EXPECT_EQ(row.Size, 42);
        EXPECT_EQ(row.Attributes, cases[i].Attributes);
        // Stops the test before the next line would dereference an empty optional.
        ASSERT_TRUE(catalogue.Numbers(i).has_value());
        EXPECT_EQ(catalogue.Numbers(i)->Attributes, cases[i].Attributes);
    }
    // Sorting moves the packed rows whole.
    catalogue.Sort([](const FileEntry& a, const FileEntry& b) { return a.RelativePath > b.RelativePath; });
    EXPECT_EQ(catalogue.GetRow(0).RelativePath, "xattrs.txt");
    EXPECT_EQ(catalogue.GetRow(0).Attributes, withXattrs);

    // Turns the row into one from texts, and the attributes go with the numbers.
    catalogue.SetText(0, CatalogueColumn::SizeText, "7");
    EXPECT_FALSE(catalogue.GetRow(0).Attributes.has_value());
    catalogue.AppendRow("texts.txt", "1", "01.01.2020 00:00:00");
    EXPECT_FALSE(catalogue.GetRow(catalogue.Count() - 1).Attributes.has_value());
}

// Mode, owner and group are kept once per catalogue and given a number: rows past the last number hold
// their own, and every way rows move between catalogues keeps each row's own set.
TEST(FolderCatalogue, EachRowKeepsItsOwnModeOwnerAndGroupPastTheLastSharedNumber) {
    constexpr std::uint32_t kRows = 100'000;  // two thirds of them with sets of their own: more than there are numbers
    // Builds the set from the index, so any row can be checked without a second list. Row 10 gets
    // mode 0644, owner 10, group 17 and digest 0xABCD000A. Rows divisible by three share owner and
    // group and differ in mode, 0644 for even and 0755 for odd ones.
    const auto attributesOf = [](std::uint32_t i) {
        EntryAttributes attributes;
        attributes.Mode = static_cast<std::uint16_t>(i % 2 == 0 ? 0644 : 0755);
        attributes.Owner = i % 3 == 0 ? 1000 : i;  // every third row shares one set with the others
        attributes.Group = i % 3 == 0 ? 1000 : i + 7;
        attributes.XattrsRead = true;
        attributes.HasXattrs = i % 5 == 0;
        attributes.XattrDigest = attributes.HasXattrs ? 0xABCD0000ULL + i : 0;
        return attributes;
    };
    const auto expectAll = [&](const FolderCatalogue& catalogue) {
        ASSERT_EQ(catalogue.Count(), kRows);
        // Counts the wrong rows and reports one number, as a check per row could print a hundred
        // thousand failures.
        std::uint32_t wrong = 0;
        for (std::uint32_t i = 0; i < kRows; ++i) {
            if (catalogue.GetRow(i).Attributes != attributesOf(i)) ++wrong;
        }
        EXPECT_EQ(wrong, 0U);
    };
    FolderCatalogue catalogue;
    for (std::uint32_t i = 0; i < kRows; ++i)
        catalogue.AppendEntry("f" + std::to_string(i), RowKind::File, i, {1'700'000'000, i}, attributesOf(i));
    expectAll(catalogue);

    FolderCatalogue taken;
    // Gives the receiver a set of its own first, so rows that arrive with numbers from the other
    // catalogue would show wrong attributes if they were looked up among the old sets.
    taken.AppendEntry("other", RowKind::File, 1, {}, attributesOf(1));
    taken.TakeRowsOf(catalogue);
    expectAll(taken);
    // The catalogue given away starts afresh: its first set is no longer any other's.
    catalogue.AppendEntry("new", RowKind::File, 1, {}, attributesOf(4));
    EXPECT_EQ(catalogue.GetRow(0).Attributes, attributesOf(4));

    FolderCatalogue assigned;
    assigned.AppendEntry("other", RowKind::File, 1, {}, attributesOf(2));
    // Here rows come in with their full attributes instead of being moved over, so the sets are
    // shared out anew, again in a catalogue that has held another one before.
    assigned.Assign(taken.Rows());
    expectAll(assigned);
    // A set added after Clear must be found under its own number, not mistaken for one from the
    // rows just dropped.
    assigned.Clear();
    assigned.AppendEntry("after", RowKind::File, 1, {}, attributesOf(5));
    EXPECT_EQ(assigned.GetRow(0).Attributes, attributesOf(5));
}

}  // namespace
}  // namespace vantro::engine
