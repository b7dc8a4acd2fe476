/*
 * Checks how a folder catalogue is saved to and loaded from a document in which three consecutive
 * CF entries, path, size text and date text, make one row. SaveContent is compared byte for byte
 * with expected documents, and LoadContent is judged by the rows it leaves in the catalogue. The
 * tests share a fixture with a temporary folder and two catalogues. The parameterised suites feed
 * in uneven entry lists and unreadable files. A successful load replaces the rows that were there,
 * while a failed one must leave rows and marks untouched.
 */
#include "store/content_file.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "store/store_test_helpers.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"

namespace vantro::store {
namespace {

using testing::CrLfLines;
using ::testing::ElementsAre;
using testing::ReadWholeFile;
using testing::TempFolder;

// Serves both as the expected output of a save and as the input of a load, so the two directions
// are held to the same bytes. The second row is a folder: its date entry holds the word FOLDER
// instead of a time.
std::string WorkedExample() {
    return CrLfLines({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        "<InitFile>",
        R"(  <CF>photos\2019\a.jpg</CF>)",
        "  <CF>183421</CF>",
        "  <CF>2019-01-11 17:03:09</CF>",
        R"(  <CF>photos\empty\</CF>)",
        "  <CF>0</CF>",
        "  <CF>FOLDER</CF>",
        "</InitFile>",
    });
}

// Compares size and date as texts, because two different texts can read as the same number. It
// also demands an unmarked row, since the document has no entry for the mark.
MATCHER_P3(RowIs, path, size, date, "") {
    return arg.RelativePath == path && arg.SizeText() == size && arg.DateText() == date && !arg.Marked;
}

// GoogleTest builds a new fixture object for each test, so both catalogues start empty and no rows
// pass from one test to the next.
class ContentFileTest : public ::testing::Test {
protected:
    TempFolder folder_;
    FolderCatalogue source_;
    FolderCatalogue destination_;
};

TEST_F(ContentFileTest, WorkedExampleIsWrittenByteForByteWithoutTheMarks) {
    source_.AppendRow("photos\\2019\\a.jpg", "183421", "2019-01-11 17:03:09");
    source_.AppendRow("photos\\empty\\", "0", "FOLDER");
    // The mark is set before saving so that a trace of it in the output would break the byte
    // comparison below.
    source_.SetMarked(0, true);
    const std::string path = folder_ / "photos.vtrc";
    EXPECT_EQ(SaveContent(source_, path), ContentSave::Saved);
    EXPECT_EQ(ReadWholeFile(path), WorkedExample());
    EXPECT_TRUE(source_.IsMarked(0)) << "saving leaves the catalogue as it was";
}

// A scan's rows keep numbers; saved, their dates are the texts of today's files, far times included.
TEST_F(ContentFileTest, RowsFromNumbersSaveTheDatesTheTextsWouldGiveFarTimesToo) {
    // Times kept as numbers become local date texts on saving, so the zone has to be fixed first.
    // In UTC 1547226189 is 2019-01-11 17:03:09; in another zone the hour would differ.
    const vantro::testing::ScopedTimeZone zone("UTC");
    // The 999'999'999 nanoseconds must be dropped, not rounded: the expected text ends in :09, not
    // :10.
    source_.AppendEntry("photos\\2019\\a.jpg", RowKind::File, 183421, {1547226189, 999'999'999});
    source_.AppendEntry("photos\\empty\\", RowKind::Folder, 0, {});
    const std::string path = folder_ / "photos.vtrc";
    ASSERT_EQ(SaveContent(source_, path), ContentSave::Saved);
    EXPECT_EQ(ReadWholeFile(path), WorkedExample()) << "byte for byte as before";

    // A time before 1970 is negative, and its nanoseconds still count forwards. -305'121'600 is
    // 1960-05-01 12:00:00 UTC, and the added fraction must not shift the second.
    destination_.AppendEntry("1960.bin", RowKind::File, 1, {-305'121'600, 123'456'789});
    // 15'031'526'400 seconds is beyond the 32-bit range and falls on midnight, 2446-05-01 00:00:00
    // UTC. A narrowed time value would give a different year.
    destination_.AppendEntry("2446.bin", RowKind::File, 2, {15'031'526'400, 750'000'000});
    const std::string far = folder_ / "far.vtrc";
    ASSERT_EQ(SaveContent(destination_, far), ContentSave::Saved);
    EXPECT_EQ(ReadWholeFile(far), CrLfLines({
                                      R"(<?xml version="1.0" encoding="utf-8"?>)",
                                      "<InitFile>",
                                      "  <CF>1960.bin</CF>",
                                      "  <CF>1</CF>",
                                      "  <CF>1960-05-01 12:00:00</CF>",
                                      "  <CF>2446.bin</CF>",
                                      "  <CF>2</CF>",
                                      "  <CF>2446-05-01 00:00:00</CF>",
                                      "</InitFile>",
                                  }));
}

// Texts another program wrote, or an older one: sizes no number gives back, dates in another form.
std::string OddTexts() {
    return CrLfLines({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        "<InitFile>",
        "  <CF>a.bin</CF>",
        "  <CF>  12abc</CF>",
        "  <CF>11.01.2019 17:03</CF>",
        "  <CF>b.bin</CF>",
        "  <CF>-5</CF>",
        "  <CF>2019-01-11 17:03:09</CF>",
        "  <CF>c.bin</CF>",
        "  <CF>007</CF>",
        "  <CF>2019-1-11 5:03:09 PM</CF>",
        "  <CF>empty/</CF>",
        "  <CF>0</CF>",
        "  <CF>FOLDER</CF>",
        "  <CF>sized/</CF>",
        "  <CF>+4</CF>",
        "  <CF>FOLDER</CF>",
        "  <CF>d.bin</CF>",
        "  <CF>99999999999999999999</CF>",
        "  <CF></CF>",
        "</InitFile>",
    });
}

TEST_F(ContentFileTest, OddTextsAreLoadedAsReadAndSavedByteForByte) {
    const std::string path = folder_.WriteFile("odd.vtrc", OddTexts());
    {
        // Load and save run in different zones on purpose. If a date text were turned into a time
        // here and formatted again under Europe/Berlin, 17:03:09 would be saved as 18:03:09.
        const vantro::testing::ScopedTimeZone zone("UTC");
        ASSERT_TRUE(LoadContent(source_, path));
    }
    EXPECT_THAT(source_.Rows(),
                ElementsAre(RowIs("a.bin", "  12abc", "11.01.2019 17:03"), RowIs("b.bin", "-5", "2019-01-11 17:03:09"),
                            RowIs("c.bin", "007", "2019-1-11 5:03:09 PM"), RowIs("empty/", "0", "FOLDER"),
                            RowIs("sized/", "+4", "FOLDER"), RowIs("d.bin", "99999999999999999999", "")));
    // The numbers the size test uses are what the texts read as.
    const std::int64_t sizes[] = {12, -5, 7, 0, 4, INT64_MAX};
    // The numbers follow the leading part of each text: "  12abc" gives 12, "+4" gives 4, "007"
    // gives 7, and the twenty nines stop at INT64_MAX instead of wrapping.
    for (std::size_t row = 0; row < source_.Count(); ++row) {
        EXPECT_EQ(source_.GetRow(row).Size, sizes[row]) << row;
        // Rows 3 and 4 are folders because their date text is FOLDER. The size plays no part, as
        // the "+4" of row 4 shows.
        EXPECT_EQ(source_.GetRow(row).IsFolder(), row == 3 || row == 4) << row;
    }
    // Saved in another zone the dates are still the texts read.
    const vantro::testing::ScopedTimeZone zone("Europe/Berlin");
    const std::string again = folder_ / "again.vtrc";
    ASSERT_EQ(SaveContent(source_, again), ContentSave::Saved);
    EXPECT_EQ(ReadWholeFile(again), OddTexts());
}

TEST_F(ContentFileTest, WorkedExampleLoadsIntoEitherSideUnmarkedAndInFileOrder) {
    const std::string path = folder_.WriteFile("photos.vtrc", WorkedExample());
    // Gives one side a marked row beforehand while the other stays empty. The load must drop that
    // row, and its mark must not pass to the new row 0.
    destination_.AppendRow("zzz", "1", "2000-01-01 00:00:00");
    destination_.SetMarked(0, true);
    for (FolderCatalogue* side : {&source_, &destination_}) {
        ASSERT_TRUE(LoadContent(*side, path));
        EXPECT_THAT(side->Rows(), ElementsAre(RowIs("photos\\2019\\a.jpg", "183421", "2019-01-11 17:03:09"),
                                              RowIs("photos\\empty\\", "0", "FOLDER")));
        EXPECT_TRUE(side->GetRow(1).IsFolder());
    }
}

// One expected row, held as the three texts in the order in which their entries stand in the
// document.
struct TextRow {
    std::string RelativePath;
    std::string SizeText;
    std::string DateText;
};

// Values go into the document one per CF entry, and Rows is what the load must make of them. What
// labels failures and also supplies the generated test name. The views point at string literals,
// which outlive the test run.
struct ContentCase {
    std::string_view What;
    std::vector<std::string_view> Values;
    std::vector<TextRow> Rows;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ContentCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.What << ": " << ::testing::PrintToString(c.Values) << " gives " << c.Rows.size() << " row(s)";
}

class ContentRowsTest : public ContentFileTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentRowsTest, RowsAreTakenThreeEntriesAtATime) {
    std::string document = CrLfLines({R"(<?xml version="1.0" encoding="utf-8"?>)", "<InitFile>"});
    // Values are inserted without escaping, so a case holding a closing CF tag would change the
    // structure of the document.
    for (std::string_view value : GetParam().Values) document += fmt::format("  <CF>{}</CF>\r\n", value);
    // This row must be gone after the load, even in the case without entries, where a successful
    // load leaves the catalogue empty.
    source_.AppendRow("old", "1", "x");
    ASSERT_TRUE(LoadContent(source_, folder_.WriteFile("c.vtrc", document + "</InitFile>\r\n")));
    const std::vector<FileEntry> rows = source_.Rows();
    // An assertion, not an expectation, because the loop below indexes the expected rows by the
    // loaded count.
    ASSERT_EQ(rows.size(), GetParam().Rows.size()) << GetParam().What;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].RelativePath, GetParam().Rows[i].RelativePath) << GetParam().What << " row " << i;
        EXPECT_EQ(rows[i].SizeText(), GetParam().Rows[i].SizeText) << GetParam().What << " row " << i;
        EXPECT_EQ(rows[i].DateText(), GetParam().Rows[i].DateText) << GetParam().What << " row " << i;
    }
}

// Entries are grouped by position alone. With a, 1, d, b the fourth entry starts a second row
// whose size and date stay empty. An empty path ends the load, so in the nine-entry case the
// complete row b after it is not taken. Empty size or date texts do not end it. The word FOLDER is
// matched with its case, so "folder" stays an ordinary date text.
INSTANTIATE_TEST_SUITE_P(
    Files, ContentRowsTest,
    ::testing::Values(
        ContentCase{"no entries empties the catalogue", {}, {}},
        ContentCase{"an empty path ends the load",
                    {"a", "1", "2019-01-01 00:00:00", "", "0", "FOLDER", "b", "2", "2019-01-01 00:00:00"},
                    {{"a", "1", "2019-01-01 00:00:00"}}},
        ContentCase{"one entry left over", {"a", "1", "d", "b"}, {{"a", "1", "d"}, {"b", "", ""}}},
        ContentCase{"two entries left over", {"a", "1", "d", "b", "2"}, {{"a", "1", "d"}, {"b", "2", ""}}},
        ContentCase{
            "empty size and date are kept empty", {"a", "", "", "b", "2", "d"}, {{"a", "", ""}, {"b", "2", "d"}}},
        ContentCase{"lower-case folder is a file row", {"x/", "0", "folder"}, {{"x/", "0", "folder"}}},
        ContentCase{"native paths and odd bytes",
                    {"d\xe9j\xe0/\xff.txt", "-1294967296", "2019-01-11 17:03:09"},
                    {{"d\xe9j\xe0/\xff.txt", "-1294967296", "2019-01-11 17:03:09"}}}),
    [](const auto& instance) { return vantro::testing::ParamName(instance.param.What, instance.index); });

class UnreadableContentTest : public ContentFileTest, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(UnreadableContentTest, LeavesTheCatalogueAsItWas) {
    // "(none)" is a marker, not file content: the path then names a file that was not created. The
    // other parameters are written out as they stand, the empty one as a file of zero bytes.
    const std::string path = GetParam() == "(none)" ? folder_ / "gone.vtrc" : folder_.WriteFile("bad.vtrc", GetParam());
    source_.AppendRow("kept", "1", "2019-01-01 00:00:00");
    source_.SetMarked(0, true);
    EXPECT_FALSE(LoadContent(source_, path));
    // Checked with an assertion because the next line reads row 0.
    ASSERT_EQ(source_.Count(), 1u);
    EXPECT_TRUE(source_.IsMarked(0));
}

// The inputs are a missing file, an empty file, a key in the plain quoted form, and a document
// whose root is not closed. The last one holds readable entries, so it shows that a partial load
// is not kept.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableContentTest,
                         ::testing::Values("(none)", "", "CF=\"a\"\r\n",
                                           "<?xml?>\r\n<InitFile>\r\n  <CF>a</CF>\r\n  <CF>1</CF>\r\n"),
                         [](const auto& instance) {
                             return vantro::testing::ParamName(instance.param, instance.index);
                         });

TEST_F(ContentFileTest, AnEmptyCatalogueWritesNothing) {
    const std::string path = folder_ / "empty.vtrc";
    EXPECT_EQ(SaveContent(source_, path), ContentSave::NothingToSave);
    // access returns 0 for an existing path, so any other result shows that no file was created,
    // not even an empty one.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

TEST_F(ContentFileTest, AnUnwritablePathIsReported) {
    source_.AppendRow("a", "1", "d");
    // The parent folders do not exist, so the save has to fail instead of creating them.
    EXPECT_EQ(SaveContent(source_, folder_ / "no/such/folder/c.vtrc"), ContentSave::NotWritten);
}

TEST_F(ContentFileTest, TwoHundredThousandRowsRoundTrip) {
    constexpr std::size_t kRows = 200'000;
    std::vector<FileEntry> rows;
    rows.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        // The running index makes each path unique. The size product reaches at most 199'999 *
        // 7919 = 1'583'792'081, which still fits an int. Days run from 01 to 28, so the dates
        // exist in January, and each fiftieth row is a folder.
        rows.push_back(FileEntry::FromTexts(
            fmt::format("folder{}/sub{}/file{}.dat", i % 97, i % 13, i), fmt::format("{}", static_cast<int>(i * 7919)),
            i % 50 == 0 ? "FOLDER" : fmt::format("2019-01-{:02} 17:03:09", 1 + i % 28)));
    }
    source_.Assign(rows);
    const std::string path = folder_ / "big.vtrc";
    ASSERT_EQ(SaveContent(source_, path), ContentSave::Saved);

    ASSERT_TRUE(LoadContent(destination_, path));
    ASSERT_EQ(destination_.Count(), kRows);
    const std::vector<FileEntry> loaded = destination_.Rows();
    for (std::size_t i = 0; i < kRows; ++i) {
        // Assertions end the test at the first difference; expectations could print up to 600'000
        // failures.
        ASSERT_EQ(loaded[i].RelativePath, rows[i].RelativePath) << i;
        ASSERT_EQ(loaded[i].SizeText(), rows[i].SizeText()) << i;
        ASSERT_EQ(loaded[i].DateText(), rows[i].DateText()) << i;
    }
}

}  // namespace
}  // namespace vantro::store
