/*
 * Runs ScanFolders on real temporary folder trees and checks what comes out: catalogue rows, log
 * entries, host calls, failure counts and the scan's report. A test builds its trees, changes the
 * settings, calls Scan() and then reads the two catalogues, the log, the host and the run state,
 * which belong to the fixture and outlive a single scan. A test that scans twice therefore clears
 * the log itself before it judges the second scan's entries. The file system chooses the order of
 * a listing, so expected orders come from readdir, from a FolderWalker run by the test, or are
 * left open by an unordered matcher.
 */
#include "engine/scan/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/scan/folder_walker.h"
#include "support/listing_change.h"
#include "support/run_world.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "support/unprivileged.h"
#include "sync/file_operations.h"

namespace vantro::engine {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using vantro::testing::HostCallKind;
using vantro::testing::LocalTime;
using vantro::testing::ScopedTimeZone;
using vantro::testing::TempFolder;

// One log entry holding three lines: the leading \r\n gives an empty line, then come the title and
// 42 dashes. Tests that read Entries() compare this whole text, while FileLines() shows the lines
// apart.
const std::string kScanHeader = "\r\nResult of folder scan\r\n------------------------------------------";

// Sets access and modification time alike, to whole seconds, and on a link itself instead of its
// target. A failed ASSERT leaves only this helper, so the calling test goes on with the failure
// recorded.
void SetModificationTime(const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Joins path, size and date text with bars, in catalogue order, so one string compares a whole
// row: a file gives "a.txt|12|2019-01-11 17:03:09", an empty folder "e/|0|FOLDER".
std::vector<std::string> RowTexts(const FolderCatalogue& catalogue) {
    std::vector<std::string> texts;
    for (const FileEntry& row : catalogue.Rows())
        texts.push_back(row.RelativePath + "|" + row.SizeText() + "|" + row.DateText());
    return texts;
}

// Names of a folder in readdir order, "." and ".." left out: the order the scan must follow.
std::vector<std::string> ListingNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    // A folder that cannot be opened skips the loop and gives an empty list. Callers that take
    // front() of the result must therefore ask about a folder that exists and holds something.
    while (listing != nullptr) {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) break;
        // Copied at once, because the next readdir may overwrite the entry it returned.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (listing != nullptr) ::closedir(listing);
    return names;
}

// Adds to the run world a Scan() that keeps the report, and a fixed time zone. Folders, settings,
// catalogues, log, host and state come from the base class and are shared by all scans of one
// test.
class FolderScan : public vantro::testing::RunWorldTest {
protected:
    FolderScan() { state.StopFlag = false; }

    void Scan() { Scan(source.Path(), destination.Path()); }
    // Takes the roots exactly as given and adds no separator, so a test can pass a root that
    // cannot be listed.
    void Scan(const std::string& sourceRoot, const std::string& destinationRoot) {
        // Built anew for each scan, after the test has made its changes to the settings.
        JobContext job = Job();
        report = ScanFolders(job, {sourceRoot, destinationRoot});
    }

    ScanReport report;  // the last scan's

    // Date texts are local time, so the literal dates expected below hold only in a fixed zone. As
    // a member it is set up before the test body runs.
    ScopedTimeZone zone{"Europe/Berlin"};
};

TEST_F(FolderScan, WorkedExampleGivesTheReportLinesRowsAndCaptions) {
    const std::time_t written = LocalTime(2019, 1, 11, 17, 3, 9);
    // The content is twelve characters long, which is the 12 expected in the row and in the log
    // line.
    SetModificationTime(source.WriteFile("a.txt", "twelve bytes"), written);
    source.MakeFolder("e");
    settings.EmptyFolders = true;
    // The destination stays empty, so no count of its own could give 7. Finding this text
    // unchanged after the scan proves that its caption was not rewritten.
    host.PresetCaption(CaptionSide::Destination, "Destination folder: 7 item(s)");
    // A row from before the scan. The exact row lists below fail if the scan appends to the
    // catalogue without emptying it first.
    sourceRows.AppendRow("left over", "1", "2000-01-01 00:00:00");

    Scan();

    const std::string fileLine = "a.txt\t12\t2019-01-11 17:03:09";
    const std::string folderLine = "e/\t0\tFOLDER";
    // The order of "a.txt" and "e" is up to the file system, so the expected lines, rows and
    // caption are chosen by what readdir really gives first.
    const bool fileFirst = ListingNames(source.Path()).front() == "a.txt";
    EXPECT_THAT(log.FileLines(LogTarget::Activity),
                ElementsAre("", "Result of folder scan", std::string(42, '-'), "",
                            "Master folder (" + source.Path() + ") contains:", "", fileFirst ? fileLine : folderLine,
                            fileFirst ? folderLine : fileLine, "",
                            "Slave folder (" + destination.Path() + ") contains:", "", "\t0\tFOLDER"));
    EXPECT_TRUE(log.Entries(LogTarget::Error).empty());

    if (fileFirst)
        EXPECT_THAT(RowTexts(sourceRows), ElementsAre("a.txt|12|2019-01-11 17:03:09", "e/|0|FOLDER"));
    else
        EXPECT_THAT(RowTexts(sourceRows), ElementsAre("e/|0|FOLDER", "a.txt|12|2019-01-11 17:03:09"));
    // The empty destination root is an empty folder too. Its path below the root is the empty
    // string, so the row starts with the bar and its log line with the tab.
    EXPECT_THAT(RowTexts(destinationRows), ElementsAre("|0|FOLDER"));
    EXPECT_FALSE(sourceRows.IsMarked(0));

    // Only file rows rewrite a caption, with the count of all rows so far; the destination keeps what
    // it showed before.
    EXPECT_EQ(host.Caption(CaptionSide::Source), fileFirst ? "Source folder: 1 item(s)" : "Source folder: 2 item(s)");
    EXPECT_EQ(host.Caption(CaptionSide::Destination), "Destination folder: 7 item(s)");
    EXPECT_EQ(host.Status(), "");
    const auto calls = host.Calls();
    ASSERT_FALSE(calls.empty());
    // The order matters to the user interface: the controls are locked before anything else is
    // shown, and the last call sets the status, which the check above found to be empty.
    EXPECT_EQ(calls.front().Kind, HostCallKind::LockControls);
    EXPECT_EQ(calls.back().Kind, HostCallKind::SetStatus);
    std::vector<std::string> statuses;
    for (const auto& call : host.CallsOf(HostCallKind::SetStatus)) statuses.push_back(call.Text);
    EXPECT_THAT(statuses, Contains("Scanning source folder for files: " + source.Path()));
    // The folder "e" delivers no file, yet entering it is announced.
    EXPECT_THAT(statuses, Contains("Scanning source folder for files: " + source.Path() + "e/"));
    EXPECT_THAT(statuses, Contains("Scanning destination folder for files: " + destination.Path()));
}

// The sides are walked ahead on threads of their own; rows, log lines and status changes must still
// be the walk's own, step for step, across many folders and far more steps than are handed over at
// once.
TEST_F(FolderScan, ALargeTreeGivesTheRowsAndStatusesOfTheWalkInItsOrder) {
    // Each side gets 12 folders with 140 small files, one file in "deeper", one under ".git" and
    // one empty folder. That makes 12 * 142 = 1704 file rows and 12 folder rows, 1716 in all.
    for (const TempFolder* side : {&source, &destination}) {
        for (int folder = 0; folder < 12; ++folder) {
            const std::string name = "f" + std::to_string(folder) + "/";
            for (int file = 0; file < 140; ++file) side->WriteFile(name + "n" + std::to_string(file), "x");
            // The sizes run from 0 to 11 with the folder's number, so a row that ended up under
            // the wrong folder would show a wrong size.
            side->WriteFile(name + "deeper/d.txt", std::string(static_cast<std::size_t>(folder), 'y'));
            side->MakeFolder(name + "empty/");
            side->WriteFile(name + ".git/objects/o", "z");
        }
    }
    settings.EmptyFolders = true;

    Scan();

    struct Expected {
        std::vector<std::string> Rows;
        std::vector<std::string> Statuses;
    };
    // Works out the expected rows and statuses by running a FolderWalker step by step on the
    // test's own thread. The scan's threads must give the same sequence.
    const auto walk = [](const std::string& root, const std::string& statusPrefix) {
        Expected expected;
        ScanFilter filter;
        // Only the root is set. The comparison holds because the run's settings leave names,
        // extensions, hidden files and exclusions at their defaults as well.
        filter.Root = root;
        FolderWalker walker(filter);
        WalkStep step;
        std::uint64_t shown = 0;
        bool ok = walker.WalkFirst(step);
        while (ok) {
            // The first step always announces its folder; later ones do so only when the walker's
            // count of folder changes has moved. Several changes within one step give a single
            // status, for the folder reached last.
            if (expected.Statuses.empty() || walker.FolderChanges() != shown) {
                shown = walker.FolderChanges();
                expected.Statuses.push_back(statusPrefix + walker.CurrentFolder());
            }
            // Cutting off the root leaves the path used in rows, which is empty for the root
            // itself.
            const std::string folder = walker.CurrentFolder().substr(root.size()) + "|0|FOLDER";
            // The walker can report the same empty folder at more than one step, so the search
            // keeps it to one row. The folder's row goes in before the file of the same step, as
            // in the scan.
            if (walker.IsCurrentFolderEmpty() &&
                std::find(expected.Rows.begin(), expected.Rows.end(), folder) == expected.Rows.end())
                expected.Rows.push_back(folder);
            // A step may carry no file, for instance when it only brings the walk into an empty
            // folder; it then adds no file row.
            if (!step.Path.empty())
                expected.Rows.push_back(step.Path.substr(root.size()) + "|" + std::to_string(step.Size) + "|" +
                                        FormatLocalDate(step.ModificationTime.Seconds));
            ok = walker.WalkNext(step);
        }
        return expected;
    };
    const Expected sourceWalk = walk(source.Path(), "Scanning source folder for files: ");
    const Expected destinationWalk = walk(destination.Path(), "Scanning destination folder for files: ");
    EXPECT_EQ(RowTexts(sourceRows), sourceWalk.Rows);
    EXPECT_EQ(RowTexts(destinationRows), destinationWalk.Rows);
    std::vector<std::string> statuses;
    for (const auto& call : host.CallsOf(HostCallKind::SetStatus)) statuses.push_back(call.Text);
    std::vector<std::string> expectedStatuses = sourceWalk.Statuses;
    expectedStatuses.insert(expectedStatuses.end(), destinationWalk.Statuses.begin(), destinationWalk.Statuses.end());
    // The scan ends by clearing the status, which is one more call with an empty text.
    expectedStatuses.emplace_back();
    EXPECT_EQ(statuses, expectedStatuses);
    // The three extra entries are the title and the two headings; each row adds one entry. With
    // 1716 rows a side that makes 3435.
    EXPECT_EQ(log.Entries(LogTarget::Activity).size(), 3u + sourceWalk.Rows.size() + destinationWalk.Rows.size());
}

// The destination is walked while the source is scanned, far ahead of its own scan; its log lines,
// statuses and captions must still all come after the source's, each side in its walk's order.
TEST_F(FolderScan, TheDestinationWalkedAheadStillLogsAfterTheWholeSource) {
    // Gives each side 6 * 300 = 1800 files. Names and sizes differ between the sides, so a line
    // that strayed to the other side would be noticed.
    for (int folder = 0; folder < 6; ++folder) {
        for (int file = 0; file < 300; ++file) {
            source.WriteFile("s" + std::to_string(folder) + "/n" + std::to_string(file), "x");
            destination.WriteFile("d" + std::to_string(folder) + "/n" + std::to_string(file), "yy");
        }
    }

    Scan();

    // A log line is the row's text with tabs where RowTexts puts bars. The replacement is exact
    // because no name in this test holds a bar.
    const auto lineOf = [](const std::string& rowText) {
        std::string line = rowText;
        std::replace(line.begin(), line.end(), '|', '\t');
        return line;
    };
    std::vector<std::string> expected = {kScanHeader, "\r\nMaster folder (" + source.Path() + ") contains:\r\n"};
    for (const std::string& row : RowTexts(sourceRows)) expected.push_back(lineOf(row));
    expected.push_back("\r\nSlave folder (" + destination.Path() + ") contains:\r\n");
    for (const std::string& row : RowTexts(destinationRows)) expected.push_back(lineOf(row));
    EXPECT_EQ(log.Entries(LogTarget::Activity), expected);
    // The expected lines were built from the catalogue itself, so rows missing from both places
    // would go unseen. This count is the independent check for the destination.
    ASSERT_EQ(destinationRows.Count(), 1800u);

    // Host calls: every source status and caption before the first destination one.
    bool destinationBegun = false;
    std::size_t destinationCaptions = 0;
    for (const auto& call : host.Calls()) {
        const bool ofDestination =
            (call.Kind == HostCallKind::SetCaption && call.Side == CaptionSide::Destination) ||
            (call.Kind == HostCallKind::SetStatus && call.Text.starts_with("Scanning destination"));
        const bool ofSource = (call.Kind == HostCallKind::SetCaption && call.Side == CaptionSide::Source) ||
                              (call.Kind == HostCallKind::SetStatus && call.Text.starts_with("Scanning source"));
        // Once set it stays set, so any source call after the first destination call fails the
        // check below. The closing empty status matches neither prefix and is not judged.
        destinationBegun = destinationBegun || ofDestination;
        EXPECT_FALSE(destinationBegun && ofSource) << call.Text;
        if (call.Kind == HostCallKind::SetCaption && call.Side == CaptionSide::Destination) {
            // Counts up before comparing, so the captions must read 1, 2, 3 and so on without a
            // gap or a repeat.
            EXPECT_EQ(call.Text, fmt::format("Destination folder: {} item(s)", ++destinationCaptions));
        }
    }
    EXPECT_EQ(destinationCaptions, 1800u);
}

TEST_F(FolderScan, CaptionCountsRowsAfterEachFile) {
    source.WriteFile("one", "1");
    source.WriteFile("two", "2");
    source.WriteFile("sub/three", "3");
    destination.WriteFile("only", "x");
    Scan();
    std::vector<std::string> sourceCaptions;
    for (const auto& call : host.CallsOf(HostCallKind::SetCaption))
        if (call.Side == CaptionSide::Source) sourceCaptions.push_back(call.Text);
    // The captions hold only the running count, so the order can be checked exactly although the
    // order of the files is not known.
    EXPECT_THAT(sourceCaptions,
                ElementsAre("Source folder: 1 item(s)", "Source folder: 2 item(s)", "Source folder: 3 item(s)"));
    EXPECT_EQ(host.Caption(CaptionSide::Destination), "Destination folder: 1 item(s)");
    EXPECT_THAT(RowTexts(sourceRows).size(), 3u);
}

TEST_F(FolderScan, SizesAreWholeSixtyFourBitNumbers) {
    const std::string big = source.WriteFile("big.img", "");
    // Extends the empty file to a size above 4294967296, the range of 32 bits; cut to 32 bits it
    // would read 705032704. On file systems with sparse files this takes hardly any disk space.
    ASSERT_EQ(::truncate(big.c_str(), 5'000'000'000LL), 0);
    source.WriteFile("empty", "");
    Scan();
    std::vector<std::string> sizes;
    for (const FileEntry& row : sourceRows.Rows()) sizes.push_back(row.RelativePath + "=" + row.SizeText());
    EXPECT_THAT(sizes, UnorderedElementsAre("big.img=5000000000", "empty=0"));
}

TEST_F(FolderScan, RowsKeepKindSizeAndTimeAsNumbers) {
    const std::string file = source.WriteFile("a.txt", "hello");
    // The fraction of a second checks that the row keeps nanoseconds, which the date text, ending
    // at seconds, could not show.
    const struct timespec times[2] = {{1547226189, 123456789}, {1547226189, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    // The size of a link is the length of its target's name, so "a.txt" gives the 5 expected
    // below. That it equals the size of the file "hello" is chance.
    ASSERT_EQ(::symlink("a.txt", (source / "link").c_str()), 0);
    source.MakeFolder("empty");
    settings.EmptyFolders = true;
    Scan();
    std::vector<std::string> rows;
    for (const FileEntry& row : sourceRows.Rows()) {
        EXPECT_FALSE(row.KeepsTexts) << row.RelativePath;
        // The time is added for "a.txt" only, since the link and the folder carry the moment the
        // test ran. Padding to nine digits keeps a small nanosecond value from reading like a
        // larger fraction.
        rows.push_back(fmt::format("{} {} {}{}", row.RelativePath, static_cast<int>(row.Kind), row.Size,
                                   row.RelativePath == "a.txt" ? fmt::format(" {}.{:09}", row.ModificationTime.Seconds,
                                                                             row.ModificationTime.Nanoseconds)
                                                               : ""));
    }
    EXPECT_THAT(rows,
                UnorderedElementsAre(fmt::format("a.txt {} 5 1547226189.123456789", static_cast<int>(RowKind::File)),
                                     fmt::format("link {} 5", static_cast<int>(RowKind::Link)),
                                     fmt::format("empty/ {} 0", static_cast<int>(RowKind::Folder))));
}

TEST_F(FolderScan, DatesAreLocalTimeAcrossDaylightSaving) {
    // 2024-03-31 01:30 UTC is 03:30 summer time in Berlin; an hour earlier it was 01:30 winter time.
    SetModificationTime(source.WriteFile("summer", "x"), 1711848600);
    SetModificationTime(source.WriteFile("winter", "x"), 1711848600 - 3600);
    Scan();
    std::vector<std::string> dates;
    for (const FileEntry& row : sourceRows.Rows()) dates.push_back(row.RelativePath + "=" + row.DateText());
    // The two times are one hour apart but their texts differ by two, because the clocks jump from
    // 02:00 to 03:00 in between. The offset must be worked out for each date, not once for the
    // scan.
    EXPECT_THAT(dates, UnorderedElementsAre("summer=2024-03-31 03:30:00", "winter=2024-03-31 01:30:00"));
}

TEST_F(FolderScan, EmptyFolderRowsFollowTheDotFolderRuleWhileSkippingHiddenNames) {
    source.MakeFolder("x");
    SetModificationTime(source.WriteFile("outer/.git/config", "x"), LocalTime(2020, 2, 29, 23, 59, 59));
    source.MakeFolder("outer/.svn");
    settings.EmptyFolders = true;
    settings.SkipHidden = true;
    Scan();
    // "outer/" holds only dot folders, so it is empty and gets one row, however often the walk is in it;
    // the files inside .git are listed as usual, and the empty .svn is an empty folder like any other.
    // The root holds folders and gets no row.
    EXPECT_THAT(RowTexts(sourceRows), UnorderedElementsAre("x/|0|FOLDER", "outer/|0|FOLDER", "outer/.svn/|0|FOLDER",
                                                           "outer/.git/config|1|2020-02-29 23:59:59"));
    // The folder row comes when the walk enters the folder, before the files of its dot folder.
    std::vector<std::string> paths;
    for (const FileEntry& row : sourceRows.Rows()) paths.push_back(row.RelativePath);
    // Compares positions in the list of paths. A missing path would give the end position, but the
    // check of the whole row set above reports that case.
    EXPECT_LT(std::find(paths.begin(), paths.end(), "outer/"),
              std::find(paths.begin(), paths.end(), "outer/.git/config"));
}

TEST_F(FolderScan, DotNamesAreRowsLikeAnyOtherOnBothSidesByDefault) {
    SetModificationTime(source.WriteFile(".profile", "x"), LocalTime(2020, 2, 29, 23, 59, 59));
    SetModificationTime(source.WriteFile("outer/.git/config", "x"), LocalTime(2020, 2, 29, 23, 59, 59));
    source.MakeFolder("outer/.svn");
    // The destination holds nothing but a dot file in a dot folder, so the two scans show both
    // sides of the option: first one file row, then one row for the root.
    SetModificationTime(destination.WriteFile(".old/.stale", "x"), LocalTime(2020, 2, 29, 23, 59, 59));
    settings.EmptyFolders = true;
    Scan();
    // A dot folder is content like any other, so "outer/" is not empty and gets no row of its own.
    EXPECT_THAT(RowTexts(sourceRows),
                UnorderedElementsAre(".profile|1|2020-02-29 23:59:59", "outer/.git/config|1|2020-02-29 23:59:59",
                                     "outer/.svn/|0|FOLDER"));
    EXPECT_THAT(RowTexts(destinationRows), ElementsAre(".old/.stale|1|2020-02-29 23:59:59"));

    settings.SkipHidden = true;
    Scan();
    // The old rule unchanged: the skipped file still makes ".old/" non-empty, and the root, holding only
    // a dot folder, counts as empty.
    EXPECT_THAT(RowTexts(destinationRows), ElementsAre("|0|FOLDER"));
}

TEST_F(FolderScan, NamesTheSystemKeepsAtTheRootAreNeverRowsWhateverTheOptions) {
    // Each name at the root has content that would give a row anywhere else, including an empty
    // folder under ".Trash-1000". "lost+found" also appears deeper down, where it is an ordinary
    // folder and its file must be listed.
    for (const TempFolder* side : {&source, &destination}) {
        side->WriteFile("lost+found/#123", "x");
        side->WriteFile(".Trash/files/a", "x");
        side->WriteFile(".Trash-1000/files/b", "x");
        side->MakeFolder(".Trash-1000/info");
        side->WriteFile("kept/lost+found/c", "x");
    }
    settings.EmptyFolders = true;
    // Skipping hidden names would not do the job alone: files inside a dot folder are still listed
    // then, so the names at the root need a rule that holds with either setting.
    for (const bool skipHidden : {false, true}) {
        settings.SkipHidden = skipHidden;
        Scan();
        for (const FolderCatalogue* rows : {&sourceRows, &destinationRows}) {
            ASSERT_EQ(rows->Count(), 1u) << "skip hidden " << skipHidden;
            EXPECT_EQ(rows->GetText(0, CatalogueColumn::RelativePath), "kept/lost+found/c");
        }
    }
}

TEST_F(FolderScan, EntriesThatAreNoFileLinkOrFolderAreWarnedOfOnceEach) {
    source.WriteFile("a.txt", "x");
    ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0600), 0);
    destination.MakeFolder("deep");
    ASSERT_EQ(::mkfifo((destination / "deep/.fifo").c_str(), 0600), 0);
    Scan();
    EXPECT_THAT(RowTexts(sourceRows).size(), 1u);
    EXPECT_EQ(destinationRows.Count(), 0u);
    EXPECT_THAT(log.Entries(LogTarget::Error), ::testing::IsEmpty());
    // The order is fixed, since everything about the source is logged before the destination. The
    // pipe in the subfolder is named with its full path.
    EXPECT_THAT(log.Entries(LogTarget::Warning),
                ElementsAre(source.Path() + "pipe - skipped: a named pipe, neither file, link nor folder",
                            destination.Path() + "deep/.fifo - skipped: a named pipe, neither file, link nor folder"));

    // Left out by the user's own rules, it is not worth a word.
    log.Clear();
    // Each pipe now falls to one of the rules: ".fifo" is a hidden name, and "pipe" does not
    // contain the letter "a" asked for by the name filter.
    settings.SkipHidden = true;
    settings.Name = "a";
    Scan();
    EXPECT_THAT(log.Entries(LogTarget::Warning), ::testing::IsEmpty());
}

// The source's files and links the filters leave out are counted in every folder the walk enters,
// read ahead or not; folders, special entries and the destination's files are not.
TEST_F(FolderScan, TheReportCountsTheSourcesFilesTheFiltersLeaveOut) {
    source.WriteFile("photo.jpg", "kept");
    source.WriteFile("notes.txt", "name");
    source.WriteFile(".hidden.jpg", "hidden");
    source.WriteFile("build/out.jpg", "excluded");
    source.MakeFolder("notes.txt.d");
    ASSERT_EQ(::symlink("photo.jpg", (source / "link.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((source / "pipe.txt").c_str(), 0600), 0);
    for (int folder = 0; folder < 40; ++folder) source.WriteFile("f" + std::to_string(folder) + "/x.doc", "x");
    destination.WriteFile("other.txt", "destination");
    settings.Extension = ".jpg";
    settings.SkipHidden = true;
    settings.ExcludePatterns = {"build/"};

    Scan();

    EXPECT_THAT(RowTexts(sourceRows), ::testing::SizeIs(1));
    // The file in "build/" would make it 44, but the walk does not enter an excluded folder and so
    // does not see it. The pipe, the folder "notes.txt.d" and the destination's file are not
    // counted either.
    EXPECT_EQ(report.SourceFilesLeftOut, 43u) << "notes.txt, .hidden.jpg, link.txt and the 40 x.doc";

    // The star lets every extension through. With the other filters off as well nothing is left
    // out, and the count must start from zero instead of adding to the 43.
    settings.Extension = "*";
    settings.SkipHidden = false;
    settings.ExcludePatterns.clear();
    Scan();
    EXPECT_EQ(report.SourceFilesLeftOut, 0u);
}

// Changes only: neither tree's list reaches the activity log, but the rows are all catalogued and
// what the scan could not take is still said.
TEST_F(FolderScan, ChangesOnlyLeavesTheListsOutAndKeepsTheWarnings) {
    source.WriteFile("a.txt", "x");
    source.MakeFolder("e");
    destination.WriteFile("old.txt", "y");
    ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0600), 0);
    settings.EmptyFolders = true;
    settings.LogChangesOnly = true;
    Scan();
    EXPECT_THAT(log.Entries(LogTarget::Activity), ::testing::IsEmpty());
    EXPECT_THAT(log.Entries(LogTarget::Warning),
                ElementsAre(source.Path() + "pipe - skipped: a named pipe, neither file, link nor folder"));
    // The two source rows are "a.txt" and the empty folder "e/"; the pipe gives a warning but no
    // row.
    EXPECT_EQ(sourceRows.Count(), 2u);
    EXPECT_EQ(destinationRows.Count(), 1u);
}

// Leaves the option at its default, which is off. Neither the empty folder "x" nor the empty
// destination root may then give a row.
TEST_F(FolderScan, EmptyFoldersOffGivesFileRowsOnly) {
    source.MakeFolder("x");
    source.WriteFile("y/f", "x");
    Scan();
    EXPECT_THAT(RowTexts(sourceRows).size(), 1u);
    EXPECT_EQ(sourceRows.GetText(0, CatalogueColumn::RelativePath), "y/f");
    EXPECT_EQ(destinationRows.Count(), 0u);
}

// Needs a file system that tells case apart. It would catch a scan that ignores case when it
// checks whether an empty folder already has its row.
TEST_F(FolderScan, FoldersDifferingOnlyInCaseAreTwoFolders) {
    source.MakeFolder("Photos");
    source.MakeFolder("photos");
    settings.EmptyFolders = true;
    Scan();
    EXPECT_THAT(RowTexts(sourceRows), UnorderedElementsAre("Photos/|0|FOLDER", "photos/|0|FOLDER"));
}

TEST_F(FolderScan, NameAndExtensionFiltersComeFromTheSettings) {
    source.WriteFile("Annual Report.PDF", "x");
    source.WriteFile("report.txt", "x");
    source.WriteFile("summary.pdf", "x");
    // Both filters must match, and both ignore case: "report" is found inside "Annual Report.PDF"
    // and ".pdf" matches ".PDF". "report.txt" fails on the extension and "summary.pdf" on the
    // name.
    settings.Name = "report";
    settings.Extension = ".pdf";
    Scan();
    EXPECT_THAT(RowTexts(sourceRows).size(), 1u);
    EXPECT_EQ(sourceRows.GetText(0, CatalogueColumn::RelativePath), "Annual Report.PDF");

    // An empty filter box means every name.
    settings.Name = "";
    settings.Extension = "";
    Scan();
    EXPECT_EQ(sourceRows.Count(), 3u);
}

TEST_F(FolderScan, UnlistableSourceStillWritesBothHeadingsAndScansTheDestination) {
    // A file's path with a separator at the end looks like a root, but it cannot be opened as a
    // folder.
    const std::string notAFolder = source.WriteFile("file.txt", "x") + "/";
    destination.WriteFile("d.txt", "x");
    // The source catalogue must be emptied even when its walk delivers nothing, or this old row
    // would pass for a file of the source.
    sourceRows.AppendRow("stale", "1", "x");
    Scan(notAFolder, destination.Path());

    const auto entries = log.Entries(LogTarget::Activity);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], kScanHeader);
    EXPECT_EQ(entries[1], "\r\nMaster folder (" + notAFolder + ") contains:\r\n");
    EXPECT_EQ(entries[2], "\r\nSlave folder (" + destination.Path() + ") contains:\r\n");
    // Only the start is compared, because the date is the moment the test wrote the file.
    EXPECT_EQ(entries[3].rfind("d.txt\t1\t", 0), 0u) << entries[3];
    EXPECT_EQ(sourceRows.Count(), 0u);
    EXPECT_EQ(destinationRows.Count(), 1u);
    EXPECT_EQ(host.Status(), "");
}

TEST_F(FolderScan, RootWithoutTrailingSeparatorGivesTheSameRows) {
    source.WriteFile("sub/f.txt", "x");
    source.MakeFolder("empty");
    settings.EmptyFolders = true;
    Scan();
    const std::vector<std::string> withSeparator = RowTexts(sourceRows);
    std::string bare = source.Path();
    bare.pop_back();
    // Leaves only the second scan's entries, so that the entry at index 1 below is the heading
    // written for the root built from the bare path.
    log.Clear();
    // The folder as the user gave it becomes the pair's root once, before any step.
    const Roots roots = RootsOf(bare, destination.Path());
    Scan(roots.Source, roots.Destination);
    EXPECT_EQ(RowTexts(sourceRows), withSeparator);
    EXPECT_THAT(withSeparator, UnorderedElementsAre("empty/|0|FOLDER", ::testing::StartsWith("sub/f.txt|1|")));
    EXPECT_EQ(log.Entries(LogTarget::Activity).at(1), "\r\nMaster folder (" + source.Path() + ") contains:\r\n");
}

TEST_F(FolderScan, UnlistableSubfolderIsReportedCountedAndGetsNoEmptyFolderRow) {
    source.WriteFile("locked/secret", "x");
    source.WriteFile("open.txt", "x");
    // The scan runs without root's rights, so others must be able to enter and list both roots.
    // Only "locked" is to be out of reach.
    ASSERT_EQ(::chmod(source.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(destination.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((source / "locked").c_str(), 0), 0);
    settings.EmptyFolders = true;
    // Scanned in a process without root's rights; a failing check returns its number.
    const int failed = vantro::testing::RunUnprivileged([this] {
        Scan();
        // One row also proves that "locked/" got no folder row although the option is on: a folder
        // that could not be read is not known to be empty.
        if (RowTexts(sourceRows).size() != 1 || !RowTexts(sourceRows)[0].starts_with("open.txt|")) return 1;
        const std::vector<std::string> errors = log.Entries(LogTarget::Error);
        if (errors.size() != 1) return 2;
        if (errors[0] != "Not scanned, cannot be read: opendir '" + source.Path() + "locked/': Permission denied")
            return 3;
        // A failure in the source counts as something not copied. The count of things not deleted
        // belongs to the destination and stays at zero.
        if (state.NotCopiedCount.load() != 1 || state.NotDeletedCount.load() != 0) return 4;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

TEST_F(FolderScan, AnEntryWhoseKindChangedSinceItsListingIsReportedAndCountedOnEachSide) {
    for (const bool inSource : {true, false}) {
        SCOPED_TRACE(inSource ? "source" : "destination");
        // Both passes share the fixture's log and counters, so each pass starts them afresh.
        log.Clear();
        state.NotCopiedCount = 0;
        state.NotDeletedCount = 0;
        const TempFolder& changing = inSource ? source : destination;
        std::filesystem::remove_all(changing / "entry");
        changing.WriteFile("entry/inside.txt", "x");
        changing.WriteFile("other.txt", "x");
        // Swaps the folder for a link once the root's listing has named it as a folder. The link's
        // target need not exist, since only the kind of the entry matters. The object must live
        // until the scan is over.
        const vantro::testing::ChangeAfterListing change(changing.Path(), [&changing] {
            std::filesystem::remove_all(changing / "entry");
            ASSERT_EQ(::symlink("elsewhere", (changing / "entry").c_str()), 0);
        });

        Scan();

        EXPECT_EQ(RowTexts(inSource ? sourceRows : destinationRows).size(), 1u) << "other.txt only";
        EXPECT_THAT(log.Entries(LogTarget::Error),
                    ::testing::ElementsAre("Not scanned, changed while it was read: " + (changing / "entry") +
                                           " was listed as a folder and is a link"));
        // Handed over as a value: the entry on its side, below its root.
        const std::vector<RunFailure> failures = log.Failures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].What, FailureKind::ChangedWhileRead);
        EXPECT_EQ(failures[0].Side, inSource ? CaptionSide::Source : CaptionSide::Destination);
        EXPECT_EQ(failures[0].RelativePath, "entry");
        EXPECT_EQ(state.NotCopiedCount.load(), inSource ? 1 : 0);
        EXPECT_EQ(state.NotDeletedCount.load(), inSource ? 0 : 1);
        EXPECT_FALSE(report.Refusal) << "a scan that ran to its end found the trees apart";
        // Removes the link itself, so that the source is back to "other.txt" alone when it is the
        // destination's turn.
        std::filesystem::remove(changing / "entry");
    }
}

// Gone between its parent's listing and its own open: a warning on either side, nothing counted as
// failed, and the source's folder handed on so its destination counterpart is kept.
TEST_F(FolderScan, AFolderThatVanishesDuringTheScanIsAWarningOnEachSide) {
    for (const bool inSource : {true, false}) {
        SCOPED_TRACE(inSource ? "source" : "destination");
        log.Clear();
        const TempFolder& changing = inSource ? source : destination;
        changing.WriteFile("sub/away/inside.txt", "x");
        changing.WriteFile("sub/other.txt", "x");
        // Hooked to the listing of "sub/", not of the root, so that "away" has already been named
        // when it disappears.
        const vantro::testing::ChangeAfterListing change(
            changing / "sub/", [&changing] { std::filesystem::remove_all(changing / "sub/away"); });

        Scan();

        EXPECT_EQ(RowTexts(inSource ? sourceRows : destinationRows).size(), 1u) << "sub/other.txt only";
        const std::vector<RunFailure> failures = log.Failures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].What, FailureKind::Vanished);
        EXPECT_EQ(failures[0].RelativePath, "sub/away");
        // The kind of failure decides which log it goes to; a vanished folder goes to the
        // warnings.
        EXPECT_EQ(FailureTarget(failures[0]), LogTarget::Warning);
        EXPECT_EQ(state.NotCopiedCount.load() + state.NotDeletedCount.load(), 0);
        // The report names the folder with a separator at the end, while the failure above has
        // "sub/away" without one. In the destination's pass the list must stay empty.
        EXPECT_EQ(report.VanishedSourceFolders,
                  inSource ? std::vector<std::string>{"sub/away/"} : std::vector<std::string>{});
        std::filesystem::remove_all(changing / "sub");
    }
}

TEST_F(FolderScan, StopDuringTheSourceKeepsPartialRowsAndRunsOneDestinationStep) {
    for (int i = 0; i < 10; ++i) source.WriteFile("s" + std::to_string(i), "x");
    for (int i = 0; i < 5; ++i) destination.WriteFile("d" + std::to_string(i), "x");
    // The host is called back during the scan, right after the third file row. That row stays and
    // no fourth may follow, although seven more files wait.
    host.SetOnCall([this](const vantro::testing::HostCall& call) {
        if (call.Kind == HostCallKind::SetCaption && call.Text == "Source folder: 3 item(s)") state.RequestStop();
    });
    Scan();

    EXPECT_EQ(sourceRows.Count(), 3u);
    // The destination's first step delivers its first listed file, and then the flag ends the walk.
    ASSERT_EQ(destinationRows.Count(), 1u);
    EXPECT_EQ(destinationRows.GetText(0, CatalogueColumn::RelativePath), ListingNames(destination.Path()).front());
    const auto entries = log.Entries(LogTarget::Activity);
    // Title, master heading, three source rows, slave heading and one destination row make seven,
    // which puts the slave heading at index 5.
    ASSERT_EQ(entries.size(), 2u + 3u + 1u + 1u);
    EXPECT_EQ(entries[5], "\r\nSlave folder (" + destination.Path() + ") contains:\r\n");
    EXPECT_EQ(host.Caption(CaptionSide::Destination), "Destination folder: 1 item(s)");
    EXPECT_EQ(host.Status(), "");
    // Neither walk went through every folder, so the trees were not checked against each other.
    EXPECT_THAT(report.Refusal.value_or(""), ::testing::HasSubstr("the scan was stopped"));
}

// The destination's walk runs ahead while the source is scanned; a stop still leaves it with the
// one step its scan always takes, however far the walk had gone.
TEST_F(FolderScan, StopDuringTheSourceLeavesOneDestinationStepEvenWhenItsWalkIsFarAhead) {
    for (int i = 0; i < 10; ++i) source.WriteFile("s" + std::to_string(i), "x");
    // Enough files for the walk to be thousands of steps ahead when the stop comes. What it has
    // already read must be dropped after the first step.
    for (int i = 0; i < 3000; ++i) destination.WriteFile("d" + std::to_string(i), "x");
    host.SetOnCall([this](const vantro::testing::HostCall& call) {
        if (call.Kind != HostCallKind::SetCaption || call.Text != "Source folder: 3 item(s)") return;
        // Gives the destination's walk time to get ahead before the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.RequestStop();
    });
    Scan();

    EXPECT_EQ(sourceRows.Count(), 3u);
    ASSERT_EQ(destinationRows.Count(), 1u);
    EXPECT_EQ(destinationRows.GetText(0, CatalogueColumn::RelativePath), ListingNames(destination.Path()).front());
    EXPECT_EQ(log.Entries(LogTarget::Activity).size(), 2u + 3u + 1u + 1u);
    // Three captions for the source and one for the destination: no row read ahead may show up
    // there either.
    EXPECT_EQ(host.CallsOf(HostCallKind::SetCaption).size(), 3u + 1u);
    EXPECT_EQ(host.Caption(CaptionSide::Destination), "Destination folder: 1 item(s)");
}

TEST_F(FolderScan, TranslatedTextsAreTakenAsTheyAre) {
    // Interface texts as a translation might give them, placeholders included.
    texts.Set("FrmMain.m_LBLMaster", "Quelle %s%n");
    texts.Set("FrmMain.m_acMItems", "Eintr\xC3\xA4ge %i");
    texts.Set("FrmMain.m_acMScanningMaster", "Durchsuche %s");
    source.WriteFile("f", "x");
    Scan();
    // The count is put between the label and the item text by joining them, so "%i" stays as it is
    // beside the 1.
    EXPECT_EQ(host.Caption(CaptionSide::Source), "Quelle %s%n: 1 Eintr\xC3\xA4ge %i");
    std::vector<std::string> statuses;
    for (const auto& call : host.CallsOf(HostCallKind::SetStatus)) statuses.push_back(call.Text);
    EXPECT_THAT(statuses, Contains("Durchsuche %s: " + source.Path()));
}

}  // namespace
}  // namespace vantro::engine

namespace vantro::engine {
namespace {

// Each file's and link's row carries what its look read besides size and time, and the extended
// attributes' digest where the run keeps them: one that has none is told from one that has some,
// and two values differ in it.
TEST_F(FolderScan, RowsCarryModeOwnerGroupAndTheExtendedAttributesWhereKept) {
    const std::string plain = source.WriteFile("plain.txt", "p");
    const std::string tagged = source.WriteFile("tagged.txt", "t");
    const std::string other = source.WriteFile("other.txt", "o");
    // The leading 2 is the set-group-ID bit, so the check shows that the row keeps more than the
    // nine permission bits. It also shows that the file type is not part of the mode.
    ASSERT_EQ(::chmod(plain.c_str(), 02640), 0);
    ASSERT_EQ(::symlink("plain.txt", (source / "link").c_str()), 0);
    // Some file systems refuse user attributes. The test is then skipped, as it could not tell the
    // cases apart.
    if (::setxattr(tagged.c_str(), "user.tag", "one", 3, 0) != 0) GTEST_SKIP() << "no user.* attributes here";
    ASSERT_EQ(::setxattr(other.c_str(), "user.tag", "two", 3, 0), 0);
    for (const bool keepXattrs : {true, false}) {
        SCOPED_TRACE(keepXattrs);
        settings.KeepXattrs = keepXattrs;
        Scan();
        // Keyed by path, since the order of the rows follows the listing.
        std::map<std::string, EntryAttributes> rows;
        for (const FileEntry& row : sourceRows.Rows()) {
            ASSERT_TRUE(row.Attributes.has_value()) << row.RelativePath;
            rows[row.RelativePath] = *row.Attributes;
        }
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows["plain.txt"].Mode, 02640);
        EXPECT_EQ(rows["plain.txt"].Owner, ::geteuid());
        EXPECT_EQ(rows["plain.txt"].Group, ::getegid());
        EXPECT_EQ(rows["link"].Owner, ::geteuid());
        // Holds for the link as well: the flag says whether the attributes were looked at, not
        // whether any were found.
        for (const auto& [path, attributes] : rows) EXPECT_EQ(attributes.XattrsRead, keepXattrs) << path;
        // Without the option nothing was read, so the presence flag and the digest have nothing to
        // compare.
        if (!keepXattrs) continue;
        EXPECT_FALSE(rows["plain.txt"].HasXattrs);
        EXPECT_TRUE(rows["tagged.txt"].HasXattrs);
        EXPECT_NE(rows["tagged.txt"].XattrDigest, 0u);
        // The two files have the same attribute name and differ only in its value, "one" against
        // "two", so the digest has to cover values too.
        EXPECT_NE(rows["tagged.txt"].XattrDigest, rows["other.txt"].XattrDigest);
    }
}

}  // namespace
}  // namespace vantro::engine
