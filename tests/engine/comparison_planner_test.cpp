/*
 * Runs the comparison of two folder trees against real temporary folders and checks what it
 * selects, logs, counts and shows. A test writes files with fixed times, adds catalogue rows for
 * them, sets the options and calls Check(), which hands both catalogues to CheckFolders. Source
 * rows are judged first and marked for copying, destination rows second and marked for deletion;
 * what exists on the other side is asked of the disk. The tests then read the marks, the activity
 * and error logs, and the calls recorded by the host. Later tests cover stops, failing looks,
 * paths that leave the root, translated texts and the reason kept for each mark.
 */
#include "engine/plan/comparison_planner.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scan/folder_scan.h"
#include "support/run_world.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "support/unprivileged.h"
#include "sync/file_operations.h"

namespace vantro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::UnorderedElementsAreArray;
using vantro::testing::HostCallKind;
using vantro::testing::ScopedTimeZone;
using vantro::testing::TempFolder;
using vantro::testing::TextOverrides;

// These texts are compared character by character, line breaks included, and ReportOf() also uses
// the headings to split the log into its two lists.
constexpr std::string_view kCheckHeader = "\r\nResult of folder check\r\n------------------------------------------";
constexpr std::string_view kAddHeading = "\r\nThe following files have to be updated/added in slave:\r\n";
constexpr std::string_view kDeleteHeading = "\r\nThe following files have to be deleted from slave:\r\n";

// Seconds since the epoch of a UTC calendar time.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
    // The calendar structure counts years from 1900 and months from 0, so June 2019 is stored as
    // 119 and 5. timegm reads it as UTC, so the zone set by the fixture does not shift the result.
    std::tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = day;
    calendar.tm_hour = hour;
    calendar.tm_min = minute;
    calendar.tm_sec = second;
    return ::timegm(&calendar);
}

// The nanoseconds exist for the test that two times within one second count as the same date.
struct FileTime {
    std::time_t Seconds = 0;
    long Nanoseconds = 0;
};

// Sets access and modification time alike. AT_SYMLINK_NOFOLLOW changes a link itself, not its
// target, which the link tests need because a link is compared by its own time.
void SetTimes(const std::string& path, FileTime time) {
    const struct timespec times[2] = {{time.Seconds, time.Nanoseconds}, {time.Seconds, time.Nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// 2019-06-15 12:00:00 in Berlin (summer time).
const FileTime kNoon{Utc(2019, 6, 15, 10, 0, 0)};

// Adds the parts without a carry, so the nanosecond sum must stay below 1'000'000'000. The callers
// add to kNoon, whose nanoseconds are 0.
FileTime Plus(FileTime time, std::time_t seconds, long nanoseconds = 0) {
    return {time.Seconds + seconds, time.Nanoseconds + nanoseconds};
}

// Holds the pieces a comparison needs and the helpers to fill, run and read it. The roots are
// separate strings beside the temporary folders, so a test can point the comparison at a different
// or broken place while its files stay where they are.
class PlannerTest : public vantro::testing::RunWorldTest {
protected:
    void SetUp() override {
        // The planner has nothing to ask; were it to ask, nothing would be agreed to.
        host.SetDefaultConfirmAnswer(ConfirmAnswer::No);
        // All tests on by default; each test picks what it needs.
        settings.CheckSize = true;
        // With date and content off, a file present on both sides is selected for its size or kind
        // at most; tests of the other two switch them on themselves.
        settings.CheckDate = false;
        settings.CheckContent = false;
    }

    // The time is set after the content, because writing moves the modification time. Writing the
    // same path again replaces both, which the date cases use to retime one file.
    std::string WriteAt(const TempFolder& side, std::string_view relative, std::string_view content,
                        FileTime time = kNoon) {
        const std::string path = side.WriteFile(relative, content);
        SetTimes(path, time);
        return path;
    }

    // A row as the scanner would have written it for what is on disk now.
    static std::size_t AddRowFromDisk(FolderCatalogue& catalogue, const TempFolder& side, std::string_view relative) {
        // The row is a snapshot: removing or changing the file afterwards leaves the old size and
        // date text in the catalogue, which is how tests stage entries that vanish after a scan.
        const Result<EntryInfo> info = LookAt(side / relative);
        EXPECT_TRUE(info.Ok() && info->Kind != EntryKind::Missing) << relative;
        return catalogue.AppendRow(relative, std::to_string(info->Size), FormatLocalDate(info->ModificationSeconds()));
    }

    // The text "FOLDER" in the date column is what makes this a folder row. The disk is not
    // consulted, so a row can name a folder that does not exist; callers end the path with a
    // slash, except for the root's own empty one.
    static std::size_t AddFolderRow(FolderCatalogue& catalogue, std::string_view relative) {
        return catalogue.AppendRow(relative, "0", "FOLDER");
    }

    void Check(const TextLookup& lookup) {
        // An earlier run may have ended by a stop, and the flag would otherwise still be set and
        // cut this run short.
        state.StopFlag = false;
        JobContext job = Job(host, lookup, log);
        // Taking the scan report out of the member ties it to one comparison: a second Check()
        // runs without it, as the disk may have changed since the scan.
        CheckFolders(job, {sourceRoot, destinationRoot}, std::exchange(scanned, std::nullopt), plan);
    }
    void Check() { Check(texts); }

    // Clears recorded host calls and log lines but not catalogues, marks or the plan, so a second
    // run in the same test can be read on its own.
    void ResetRecords() {
        host.Clear();
        log.Clear();
    }

    // Status lines shown before the controls were first locked.
    std::size_t StatusesBeforeLock() const {
        // If the controls were never locked, the search ends at the end of the list and every
        // status line is counted.
        const std::vector<vantro::testing::HostCall> calls = host.Calls();
        const auto lock = std::find_if(calls.begin(), calls.end(),
                                       [](const auto& call) { return call.Kind == HostCallKind::LockControls; });
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), lock, [](const auto& call) { return call.Kind == HostCallKind::SetStatus; }));
    }

    // Returns the paths in row order, so a comparison with ElementsAre checks the order too.
    static std::vector<std::string> MarkedPaths(const FolderCatalogue& catalogue) {
        std::vector<std::string> marked;
        for (const FileEntry& row : catalogue.Rows())
            if (row.Marked) marked.push_back(row.RelativePath);
        return marked;
    }

    static std::vector<bool> Marks(const FolderCatalogue& catalogue) {
        std::vector<bool> marks;
        for (const FileEntry& row : catalogue.Rows()) marks.push_back(row.Marked);
        return marks;
    }

    // Used before a run to show which rows it reaches: a judged row that needs nothing must lose
    // the mark, while a row never reached keeps it.
    static void MarkAll(FolderCatalogue& catalogue) {
        for (std::size_t i = 0; i < catalogue.Count(); ++i) catalogue.SetMarked(i, true);
    }

    // The activity log split into the paths listed under each heading; fails on any other shape.
    struct Report {
        std::vector<std::string> Added;
        std::vector<std::string> Deleted;
    };
    Report ReportOf() const {
        Report report;
        const std::vector<std::string>& lines = log.Entries(LogTarget::Activity);
        EXPECT_GE(lines.size(), 3u);
        // EXPECT_GE does not end the function, so this return is what keeps the fixed indexes
        // below inside the list.
        if (lines.size() < 3) return report;
        EXPECT_EQ(lines[0], kCheckHeader);
        EXPECT_EQ(lines[1], kAddHeading);
        std::size_t i = 2;
        for (; i < lines.size() && lines[i] != kDeleteHeading; ++i) report.Added.push_back(lines[i]);
        EXPECT_LT(i, lines.size()) << "no delete heading";
        // The first step moves past the delete heading itself; the rest of the log belongs to the
        // deletions.
        for (++i; i < lines.size(); ++i) report.Deleted.push_back(lines[i]);
        return report;
    }

    // Date texts are local time, so a fixed zone makes them the same on any machine. Berlin has
    // summer time, which the date tests rely on.
    ScopedTimeZone zone{"Europe/Berlin"};
    std::string sourceRoot = source.Path();
    std::string destinationRoot = destination.Path();
    // The report of a scan the next comparison follows.
    std::optional<ScanReport> scanned;
};

TEST_F(PlannerTest, ReportsCountersStatusAndProgressOfAComparison) {
    WriteAt(source, "same.txt", "abc");
    WriteAt(destination, "same.txt", "abc");
    WriteAt(source, "sub/new one.txt", "new");
    WriteAt(source, "grown.txt", "abcd");
    WriteAt(destination, "grown.txt", "abc");
    WriteAt(destination, "extra.txt", "x");
    AddRowFromDisk(sourceRows, source, "same.txt");
    AddRowFromDisk(sourceRows, source, "sub/new one.txt");
    AddRowFromDisk(sourceRows, source, "grown.txt");
    AddRowFromDisk(destinationRows, destination, "same.txt");
    AddRowFromDisk(destinationRows, destination, "grown.txt");
    AddRowFromDisk(destinationRows, destination, "extra.txt");

    // The roots alike: no attribute update to tell in the status.
    SetTimes(source.Path(), kNoon);
    // Comes after the files are written, since creating an entry in a folder moves that folder's
    // own modification time.
    SetTimes(destination.Path(), kNoon);

    Check();

    EXPECT_THAT(log.Entries(LogTarget::Activity),
                ElementsAre(kCheckHeader, kAddHeading, "sub/new one.txt", "grown.txt", kDeleteHeading, "extra.txt"));
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());
    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("sub/new one.txt", "grown.txt"));
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAre("extra.txt"));
    // Counters only once something is selected, and then with the running count.
    EXPECT_THAT(host.Counters(CaptionSide::Source), ElementsAre("= +1 =", "= +2 ="));
    // The destination has one running count too, with a minus sign: extra.txt is the single row
    // whose path the source lacks.
    EXPECT_THAT(host.Counters(CaptionSide::Destination), ElementsAre("= -1 ="));
    EXPECT_EQ(host.CountOf(HostCallKind::LockControls), 1u);
    EXPECT_EQ(StatusesBeforeLock(), 0u);
    // One range for each pass, here three rows on either side. The position afterwards is 2, the
    // index of the last row counted from 0, not the number of rows.
    EXPECT_THAT(host.ProgressRanges(), ElementsAre(3u, 3u));
    EXPECT_EQ(host.ProgressPosition(), 2u);
    // One status line per row, selected or not, in row order, and a closing line with a time of
    // day that can only be matched by its shape.
    EXPECT_THAT(host.Statuses(),
                ElementsAre("Checking source folder: same.txt", "Checking source folder: sub/new one.txt",
                            "Checking source folder: grown.txt", "Checking destination folder: same.txt",
                            "Checking destination folder: grown.txt", "Checking destination folder: extra.txt",
                            MatchesRegex(R"(Analyze done\. \([0-9]{2}:[0-9]{2}:[0-9]{2}\))")));
    // The prefix is left as the second pass set it; the closing line does not replace it.
    EXPECT_EQ(state.StatusPrefix(), "Checking destination folder");
}

// Thousands of rows are looked at in batches and on several threads; the plan and the report are
// still those of one row after another.
TEST_F(PlannerTest, ALargeCatalogueIsJudgedRowByRowInOrder) {
    // Of 5000 numbers, 715 are multiples of 7 and go missing in the destination; 390 more are
    // multiples of 11 but not of 7 and get a longer file. That makes 1105 rows to copy, collected
    // in row order as the files are written.
    std::vector<std::string> expectedAdded;
    std::vector<std::string> expectedDeleted;
    for (int number = 0; number < 5000; ++number) {
        const std::string name = fmt::format("folder{}/file{}.txt", number % 23, number);
        WriteAt(source, name, "content");
        if (number % 7 == 0) {
            expectedAdded.push_back(name);  // missing in the destination
        } else if (number % 11 == 0) {
            WriteAt(destination, name, "longer content");
            expectedAdded.push_back(name);
        } else {
            WriteAt(destination, name, "content");
        }
        AddRowFromDisk(sourceRows, source, name);
    }
    for (int number = 0; number < 5000; number += 5) {
        const std::string name = fmt::format("folder{}/file{}.txt", number % 23, number);
        // The destination catalogue lists a sample, each fifth file, and skips multiples of 7
        // because those were never written there. With 857 such files and 1000 extras it has 1857
        // rows.
        if (number % 7 != 0) AddRowFromDisk(destinationRows, destination, name);
        const std::string extra = fmt::format("folder{}/extra{}.txt", number % 23, number);
        WriteAt(destination, extra, "x");
        AddRowFromDisk(destinationRows, destination, extra);
        expectedDeleted.push_back(extra);
    }
    // Old marks on all rows make a row that was skipped by a batch show up as wrongly marked.
    MarkAll(sourceRows);
    MarkAll(destinationRows);
    // Files on both sides carry the same time, so the date test adds work to each row without
    // adding a selection.
    settings.CheckDate = true;

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAreArray(expectedAdded));
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAreArray(expectedDeleted));
    const Report report = ReportOf();
    EXPECT_THAT(report.Added, ElementsAreArray(expectedAdded));
    EXPECT_THAT(report.Deleted, ElementsAreArray(expectedDeleted));
    EXPECT_EQ(host.Counters(CaptionSide::Source).back(), fmt::format("= +{} =", expectedAdded.size()));
    // 5000 source rows, 1857 destination rows and the closing line: working in batches must not
    // merge or drop status lines.
    EXPECT_EQ(host.Statuses().size(), sourceRows.Count() + destinationRows.Count() + 1);
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());

    // Stopped in the second batch: the rows before keep their verdicts, the rest their old marks.
    MarkAll(sourceRows);
    MarkAll(destinationRows);
    const std::size_t stopRow = 4500;
    // The path comes from the row itself, so the stop falls exactly on row 4500 although lookups
    // for later rows may already have been made.
    host.StopAtStatus(state, "Checking source folder: " + sourceRows.GetRow(stopRow).RelativePath);
    Check();
    const std::vector<FileEntry> rows = sourceRows.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool added =
            std::find(expectedAdded.begin(), expectedAdded.end(), rows[i].RelativePath) != expectedAdded.end();
        // From the stopped row on, the mark set by MarkAll() must survive; before it, a row is
        // marked only if it needs copying. Answers fetched ahead must not leak into rows that were
        // never judged.
        ASSERT_EQ(rows[i].Marked, i >= stopRow || added) << i;
    }
    // The second pass still reaches its first row after the stop and unmarks it without judging
    // it, so extra0.txt loses its mark though the source lacks it. The other 1856 rows keep
    // theirs.
    EXPECT_THAT(Marks(destinationRows).front(), false);
    EXPECT_EQ(MarkedPaths(destinationRows).size(), destinationRows.Count() - 1);
}

TEST_F(PlannerTest, RootsWithoutTheirTrailingSeparatorNameTheSameFolders) {
    WriteAt(source, "a.txt", "abc");
    WriteAt(destination, "a.txt", "abc");
    WriteAt(source, "new.txt", "n");
    WriteAt(destination, "old.txt", "o");
    AddRowFromDisk(sourceRows, source, "a.txt");
    AddRowFromDisk(sourceRows, source, "new.txt");
    AddRowFromDisk(destinationRows, destination, "a.txt");
    AddRowFromDisk(destinationRows, destination, "old.txt");
    // Both roots lose their final slash, so joining root and path must supply it; otherwise the
    // names would run together and each file would look missing.
    sourceRoot.pop_back();
    destinationRoot.pop_back();

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("new.txt"));
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAre("old.txt"));
}

// The planner reads the texts the scanner writes: two identical trees give an empty plan.
TEST_F(PlannerTest, AScanOfIdenticalTreesPlansNothing) {
    for (const TempFolder* side : {&source, &destination}) {
        WriteAt(*side, "a.txt", "abc");
        // 200 days before 15 June 2019 falls in November 2018. The zone offset is then one hour
        // smaller than at kNoon, so scanner and planner must use the offset of the file's date,
        // not one fixed offset.
        WriteAt(*side, "sub/deeper/b.txt", "b", Plus(kNoon, -86400 * 200));  // winter time
        side->MakeFolder("empty/");
        std::filesystem::create_symlink("a.txt", *side / "link");
        SetTimes(*side / "link", kNoon);
        const int descriptor = ::open((*side / "big.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0);
        // Extending an empty file gives it a size of five billion bytes without writing them. The
        // size does not fit in 32 bits, so a shortened size on either side would show as a
        // difference.
        ASSERT_EQ(::ftruncate(descriptor, 5'000'000'000), 0);
        ::close(descriptor);
        SetTimes(*side / "big.bin", kNoon);
    }
    settings.EmptyFolders = true;
    settings.CheckDate = true;
    state.StopFlag = false;
    JobContext job = Job();
    // Keeps the report for the next Check(), which then compares in the state a real run has
    // directly after a scan.
    scanned = ScanFolders(job, {sourceRoot, destinationRoot});
    // Five rows: a.txt, b.txt, the link, big.bin and the empty folder. The folders sub and
    // sub/deeper hold something and get no row of their own.
    ASSERT_EQ(sourceRows.Count(), 5u);
    ASSERT_EQ(destinationRows.Count(), 5u);

    Check();
    EXPECT_THAT(MarkedPaths(sourceRows), IsEmpty());
    EXPECT_THAT(MarkedPaths(destinationRows), IsEmpty());

    // Size and content stay the same and only the time moves, so this second run shows that the
    // empty plan before was not due to a date test that never fires.
    WriteAt(destination, "sub/deeper/b.txt", "b", kNoon);
    Check();
    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("sub/deeper/b.txt"));
}

TEST_F(PlannerTest, NothingToDoWritesOnlyTheHeadingsAndSetsNoCounter) {
    WriteAt(source, "a.txt", "abc");
    WriteAt(destination, "a.txt", "abc");
    AddRowFromDisk(sourceRows, source, "a.txt");
    AddRowFromDisk(destinationRows, destination, "a.txt");
    MarkAll(sourceRows);
    MarkAll(destinationRows);

    Check();

    EXPECT_THAT(log.Entries(LogTarget::Activity), ElementsAre(kCheckHeader, kAddHeading, kDeleteHeading));
    EXPECT_THAT(Marks(sourceRows), ElementsAre(false));
    EXPECT_THAT(Marks(destinationRows), ElementsAre(false));
    EXPECT_THAT(host.Counters(CaptionSide::Source), IsEmpty());
    EXPECT_THAT(host.Counters(CaptionSide::Destination), IsEmpty());
}

// Each test alone and together: a row any enabled test fires on is marked, counted and listed once.
TEST_F(PlannerTest, EachTestAloneAndTogetherSelectsARowOnce) {
    // Earlier than the source by 100 seconds, so the whole-second date texts are sure to differ.
    const FileTime older = Plus(kNoon, -100);
    WriteAt(source, "same.txt", "abc");
    WriteAt(destination, "same.txt", "abc");
    WriteAt(source, "dated.txt", "abc");
    WriteAt(destination, "dated.txt", "abc", older);
    WriteAt(source, "content.txt", "abc");
    WriteAt(destination, "content.txt", "xyz");
    WriteAt(source, "size.txt", "abcd");
    WriteAt(destination, "size.txt", "abc");
    WriteAt(source, "all.txt", "abcd");
    WriteAt(destination, "all.txt", "xyz", older);
    WriteAt(source, "missing.txt", "m");
    for (const char* name : {"same.txt", "dated.txt", "content.txt", "size.txt", "all.txt", "missing.txt"})
        AddRowFromDisk(sourceRows, source, name);

    struct Case {
        const char* Name;
        bool Size;
        bool Date;
        bool Content;
        // The numbers follow the case names: 0 is MD4, 2 SHA-1, 3 XXH128. Number 4 has no method
        // behind it, and the content test then selects nothing, leaving the missing file alone.
        int Method;
        std::vector<std::string> Expected;
    };
    // A file of another size also has other content, so the content cases list size.txt and
    // all.txt too, although the size test is off. The missing file is in each list because no test
    // has to fire for it.
    const std::vector<Case> cases = {
        {"no test", false, false, false, 1, {"missing.txt"}},
        {"size", true, false, false, 1, {"size.txt", "all.txt", "missing.txt"}},
        {"date", false, true, false, 1, {"dated.txt", "all.txt", "missing.txt"}},
        {"content md4", false, false, true, 0, {"content.txt", "size.txt", "all.txt", "missing.txt"}},
        {"content sha1", false, false, true, 2, {"content.txt", "size.txt", "all.txt", "missing.txt"}},
        {"content xxh128", false, false, true, 3, {"content.txt", "size.txt", "all.txt", "missing.txt"}},
        {"content, unknown method", false, false, true, 4, {"missing.txt"}},
        {"size and date", true, true, false, 1, {"dated.txt", "size.txt", "all.txt", "missing.txt"}},
        {"all three", true, true, true, 1, {"dated.txt", "content.txt", "size.txt", "all.txt", "missing.txt"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // ReportOf() expects the header as the very first log line, so the lines of the previous
        // case have to go.
        ResetRecords();
        settings.CheckSize = test.Size;
        settings.CheckDate = test.Date;
        settings.DateMode = 0;
        settings.CheckContent = test.Content;
        settings.CompareMethod = test.Method;

        Check();

        EXPECT_THAT(MarkedPaths(sourceRows), UnorderedElementsAreArray(test.Expected));
        EXPECT_THAT(ReportOf().Added, UnorderedElementsAreArray(test.Expected));
        ASSERT_FALSE(host.Counters(CaptionSide::Source).empty());
        EXPECT_EQ(host.Counters(CaptionSide::Source).back(), fmt::format("= +{} =", test.Expected.size()));
        // Checks the number of updates as well as the last value: a row on which three tests fire,
        // such as all.txt, must raise the counter once.
        EXPECT_EQ(host.Counters(CaptionSide::Source).size(), test.Expected.size());
    }
}

// Digests of a batch are read on several threads; the marks and the report keep the rows' order.
TEST_F(PlannerTest, ContentTestsOfManyRowsMarkExactlyTheChangedOnesInOrder) {
    settings.CheckContent = true;
    settings.CompareMethod = 1;
    std::vector<std::string> changed;
    for (int index = 0; index < 120; ++index) {
        const std::string name = fmt::format("n{:03}.txt", index);
        const std::string content = fmt::format("content {:03}", index);
        WriteAt(source, name, content);
        // Same size and time, other bytes.
        WriteAt(destination, name, index % 3 == 1 ? fmt::format("CONTENT {:03}", index) : content);
        // Remainder 1 gives the indexes 1, 4, 7 up to 118, which is 40 rows spread through the
        // list, so results stored in the wrong place would move the marks.
        if (index % 3 == 1) changed.push_back(name);
        AddRowFromDisk(sourceRows, source, name);
    }

    Check();

    EXPECT_EQ(MarkedPaths(sourceRows), changed);
    EXPECT_EQ(ReportOf().Added, changed);
}

TEST_F(PlannerTest, AddMasterAndRemoveSlaveOffLeaveOneSidedRowsAlone) {
    WriteAt(source, "only-source.txt", "s");
    WriteAt(destination, "only-destination.txt", "d");
    AddRowFromDisk(sourceRows, source, "only-source.txt");
    AddRowFromDisk(destinationRows, destination, "only-destination.txt");
    AddFolderRow(sourceRows, "empty-source/");
    AddFolderRow(destinationRows, "empty-destination/");
    // The marks are set first to show that switched-off options still clear old ones: the rows are
    // visited and end unmarked, not skipped.
    MarkAll(sourceRows);
    MarkAll(destinationRows);
    settings.AddMaster = false;
    settings.RemoveSlave = false;

    Check();

    EXPECT_THAT(Marks(sourceRows), ElementsAre(false, false));
    EXPECT_THAT(Marks(destinationRows), ElementsAre(false, false));
    EXPECT_THAT(log.Entries(LogTarget::Activity), ElementsAre(kCheckHeader, kAddHeading, kDeleteHeading));
    EXPECT_THAT(host.Counters(CaptionSide::Source), IsEmpty());
    EXPECT_THAT(host.Counters(CaptionSide::Destination), IsEmpty());
}

// The disk decides what exists, not the other side's catalogue.
TEST_F(PlannerTest, FilesLeftOutOfTheOtherCatalogueStillExist) {
    WriteAt(source, "kept.log", "s");
    WriteAt(destination, "kept.log", "s");
    WriteAt(source, "doc.txt", "d");
    WriteAt(destination, "doc.txt", "d");
    // Filtered out of the destination catalogue and of the source catalogue respectively.
    AddRowFromDisk(sourceRows, source, "doc.txt");
    // Each catalogue lacks a file that lies on its side's disk. Judged by the catalogues, doc.txt
    // would be copied and kept.log deleted; judged by the disk, both are in place.
    AddRowFromDisk(destinationRows, destination, "kept.log");

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), IsEmpty());
    EXPECT_THAT(MarkedPaths(destinationRows), IsEmpty());
}

// The destination pass takes the source's word from the date test's look only for the very path
// that look found present; a source row whose file went or turned into a folder, a name differing
// in case and rows in another order are each asked of the disk.
TEST_F(PlannerTest, TheDestinationPassReusesOnlyPresentSourceAnswersOfTheSamePath) {
    for (const char* name : {"kept.txt", "gone.txt", "turned.txt", "sub/kept.txt"}) {
        WriteAt(source, name, "s");
        WriteAt(destination, name, "s");
        AddRowFromDisk(sourceRows, source, name);
    }
    WriteAt(destination, "KEPT.txt", "s");
    WriteAt(destination, "only-destination.txt", "d");
    // Both changes come after the rows were written, so the source catalogue still claims two
    // files that are no longer there as files.
    std::filesystem::remove(source / "gone.txt");
    std::filesystem::remove(source / "turned.txt");
    source.MakeFolder("turned.txt/");
    // Nearly the reverse of the source order, so an answer reused by row position rather than by
    // path would reach the wrong file.
    for (const char* name : {"only-destination.txt", "sub/kept.txt", "turned.txt", "KEPT.txt", "gone.txt", "kept.txt"})
        AddRowFromDisk(destinationRows, destination, name);
    // The date test is what makes the source pass look at the source files, so without it there
    // would be no earlier answers to reuse.
    settings.CheckDate = true;
    settings.DateMode = 0;
    settings.RemoveSlave = true;

    Check();

    // kept.txt and sub/kept.txt are still source files and stay. gone.txt is absent, turned.txt is
    // now a folder facing a file, and KEPT.txt is another name than kept.txt, so those three are
    // selected along with the destination's own file.
    EXPECT_THAT(MarkedPaths(destinationRows),
                ElementsAre("only-destination.txt", "turned.txt", "KEPT.txt", "gone.txt"));
    EXPECT_THAT(ReportOf().Deleted, ElementsAre("only-destination.txt", "turned.txt", "KEPT.txt", "gone.txt"));
}

TEST_F(PlannerTest, FolderRowsAreSelectedOnlyWhenNoRealFolderIsThere) {
    source.MakeFolder("both/");
    destination.MakeFolder("both/");
    source.MakeFolder("source-only/");
    destination.MakeFolder("destination-only/");
    source.MakeFolder("target/");
    destination.MakeFolder("target/");
    // A link to a folder is an entry of its own, not a folder.
    std::filesystem::create_directory_symlink("target", destination / "linked");
    // The mirrored case: the source has a link where the destination has a real folder, so the
    // destination's folder row is selected for deletion.
    std::filesystem::create_directory_symlink("target", source / "linked-back");
    destination.MakeFolder("linked-back/");
    WriteAt(destination, "file-there", "f");
    WriteAt(destination, "both/inside.txt", "i");  // the folder holds files: still a folder
    AddFolderRow(sourceRows, "both/");
    AddFolderRow(sourceRows, "source-only/");
    AddFolderRow(sourceRows, "linked/");
    AddFolderRow(sourceRows, "file-there/");
    AddFolderRow(sourceRows, "");  // the root's own row
    AddFolderRow(destinationRows, "both/");
    AddFolderRow(destinationRows, "destination-only/");
    AddFolderRow(destinationRows, "linked-back/");
    AddFolderRow(destinationRows, "");
    // Switched on to show that folder rows are judged by presence and kind: "both/" differs in
    // what it holds, yet stays unselected and nothing is reported as unreadable.
    settings.CheckDate = true;
    settings.CheckContent = true;

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("source-only/", "linked/", "file-there/"));
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAre("destination-only/", "linked-back/"));
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());
}

// Links are entries: their own size (the target text) and time, and their target text as content.
TEST_F(PlannerTest, SymbolicLinksAreComparedAsEntries) {
    std::filesystem::create_symlink("somewhere", source / "same-link");
    std::filesystem::create_symlink("somewhere", destination / "same-link");
    std::filesystem::create_symlink("elsewhere", source / "other-target");
    std::filesystem::create_symlink("somewhere", destination / "other-target");
    // "somewhere", "elsewhere" and this content are all nine bytes long. A link's size is the
    // length of its target text, so the size test finds no difference in any of the three pairs.
    WriteAt(source, "became-link", "123456789");
    std::filesystem::create_symlink("somewhere", destination / "became-link");
    for (const char* name : {"same-link", "other-target", "became-link"}) {
        // Must act on the links themselves: their targets do not exist, and a call that followed
        // them would fail.
        SetTimes(source / name, kNoon);
        SetTimes(destination / name, kNoon);
        AddRowFromDisk(sourceRows, source, name);
    }
    settings.CheckSize = true;
    settings.CheckDate = true;
    settings.CheckContent = true;

    Check();

    // Equal-length targets and equal times: the content test reads the targets and sees the change.
    // A file replaced by a link is noticed by its kind.
    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("other-target", "became-link"));
}

// Size, date and content answers for files that cannot be read.
TEST_F(PlannerTest, UnreadableFilesFollowTheFailureRules) {
    WriteAt(source, "vanished.txt", "abc");
    // A destination 100 seconds older would satisfy "older" if the source date were still known;
    // the false expected there shows that the row's recorded date is not used instead.
    WriteAt(destination, "vanished.txt", "abc", Plus(kNoon, -100));
    AddRowFromDisk(sourceRows, source, "vanished.txt");
    // Gone from the source after the scan: no source date and no source content.
    std::filesystem::remove(source / "vanished.txt");

    struct Case {
        const char* Name;
        bool Date;
        int Mode;
        bool Content;
        bool Expected;
    };
    // The results are those of a source date earlier than any real one: "any" and the newer modes
    // fire, the older modes do not. A source that cannot be opened for the content test counts as
    // different.
    const Case cases[] = {
        {"date any, no source date", true, 0, false, true},
        {"date older, no source date", true, 1, false, false},
        {"date -5min, no source date", true, 4, false, false},
        {"date newer, no source date", true, 7, false, true},
        {"date +30min, no source date", true, 12, false, true},
        {"content, source cannot be opened", false, 0, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        settings.CheckSize = false;
        settings.CheckDate = test.Date;
        settings.DateMode = test.Mode;
        settings.CheckContent = test.Content;
        Check();
        // No clearing is needed between cases, because each run sets the mark of this row anew.
        EXPECT_EQ(sourceRows.IsMarked(0), test.Expected);
    }
}

// Permission bits do not stop root, so these checks run in a process without root's rights; a
// failing check returns its number.
TEST_F(PlannerTest, ContentOfAnUnreadableFileDiffers) {
    WriteAt(source, "one.txt", "abc");
    const std::string locked = WriteAt(destination, "one.txt", "abc");
    WriteAt(source, "both.txt", "abc");
    WriteAt(destination, "both.txt", "xyz");
    AddRowFromDisk(sourceRows, source, "one.txt");
    AddRowFromDisk(sourceRows, source, "both.txt");
    // The roots are opened to other users, so that the process without root's rights can reach the
    // files and is stopped by their own modes alone.
    ASSERT_EQ(::chmod(source.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(destination.Path().c_str(), 0755), 0);
    // Mode 0 blocks reading the content but not looking at the entry, which needs only search
    // permission on the folders above. That is why size and date still agree while the digest
    // cannot be made.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(::chmod((source / "both.txt").c_str(), 0), 0);
    ASSERT_EQ(::chmod((destination / "both.txt").c_str(), 0), 0);
    settings.CheckSize = true;
    settings.CheckDate = true;
    settings.CheckContent = true;

    const int failed = vantro::testing::RunUnprivileged([this] {
        Check();
        // Size and date come from the entry itself and still agree; the digest of one side is "".
        // Two sides that cannot be read are no proof of sameness either: the copy then says why.
        if (MarkedPaths(sourceRows) != std::vector<std::string>{"one.txt", "both.txt"}) return 1;
        if (!log.Entries(LogTarget::Error).empty()) return 2;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

// The mended fault's everyday form: a source folder the user may not search.
TEST_F(PlannerTest, ASourceFolderWithoutSearchPermissionSelectsNothingForDeletion) {
    WriteAt(source, "private/a.txt", "a");
    WriteAt(destination, "private/a.txt", "a");
    WriteAt(destination, "gone.txt", "g");
    AddRowFromDisk(destinationRows, destination, "private/a.txt");
    AddRowFromDisk(destinationRows, destination, "gone.txt");
    ASSERT_EQ(::chmod(source.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(destination.Path().c_str(), 0755), 0);
    // Without search permission on this folder the look at private/a.txt fails instead of
    // answering "missing". gone.txt lies directly under the root, where the look succeeds and
    // gives a definite absence.
    ASSERT_EQ(::chmod((source / "private").c_str(), 0), 0);

    const int failed = vantro::testing::RunUnprivileged([this] {
        Check();
        if (MarkedPaths(destinationRows) != std::vector<std::string>{"gone.txt"}) return 1;
        const std::vector<std::string> errors = log.Entries(LogTarget::Error);
        // Exactly one error, for the row that could not be judged. gone.txt is an ordinary finding
        // and adds no line.
        if (errors.size() != 1 || errors[0].find("Permission denied") == std::string::npos) return 2;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

struct DateCase {
    const char* Name;
    // Position in the list of date choices. Going by the case names, 0 is any difference, 1 older,
    // 2 and 4 older by more than one or five minutes, 7 newer, 8 and 12 newer by more than one or
    // thirty minutes.
    int Mode;
    FileTime Source;
    FileTime Destination;
    bool Expected;
};

TEST_F(PlannerTest, DateModesCompareShiftedLocalTexts) {
    // 2019-01-01 00:00:30 in Berlin (winter time, UTC+1).
    const FileTime afterMidnight{Utc(2018, 12, 31, 23, 0, 30)};
    // Summer time starts 2019-03-31 at 02:00 CET, which becomes 03:00 CEST.
    const FileTime springSource{Utc(2019, 3, 31, 1, 0, 30)};        // 03:00:30 CEST
    // Only 45 real seconds separate the two, but the wall clock jumps an hour between them. The
    // source text less a minute is 02:59:30, and 01:59:45 is earlier, so the -1min mode fires.
    const FileTime springDestination{Utc(2019, 3, 31, 0, 59, 45)};  // 01:59:45 CET, 45 s earlier
    // Summer time ends 2019-10-27 at 03:00 CEST, which becomes 02:00 CET: 02:30 happens twice.
    const FileTime firstHalfPast{Utc(2019, 10, 27, 0, 30, 0)};
    // An hour later in real time, yet both read 02:30:00 on the clock. The texts are equal, so
    // neither "any" nor "newer" sees a difference.
    const FileTime secondHalfPast{Utc(2019, 10, 27, 1, 30, 0)};
    // The limits themselves do not fire. For -5min the source text 12:00:00 becomes 11:55:00: a
    // destination at 11:55:00 is left alone, one at 11:54:59 is selected. The +1min mode works the
    // same way upwards, with 12:01:00 left alone and 12:01:01 selected.
    const DateCase cases[] = {
        {"any, under a second apart", 0, Plus(kNoon, 0, 200'000'000), Plus(kNoon, 0, 700'000'000), false},
        {"any, a second later", 0, kNoon, Plus(kNoon, 1), true},
        {"any, a second earlier", 0, kNoon, Plus(kNoon, -1), true},
        {"older, a second earlier", 1, kNoon, Plus(kNoon, -1), true},
        {"older, a second later", 1, kNoon, Plus(kNoon, 1), false},
        {"older, equal", 1, kNoon, kNoon, false},
        {"-5min, 5 min earlier", 4, kNoon, Plus(kNoon, -300), false},
        {"-5min, 5 min 1 s earlier", 4, kNoon, Plus(kNoon, -301), true},
        {"newer, a second later", 7, kNoon, Plus(kNoon, 1), true},
        {"newer, equal", 7, kNoon, kNoon, false},
        {"+1min, exactly a minute later", 8, kNoon, Plus(kNoon, 60), false},
        {"+1min, a minute and a second later", 8, kNoon, Plus(kNoon, 61), true},
        {"+30min, 30 min later", 12, kNoon, Plus(kNoon, 1800), false},
        {"+30min, 30 min 1 s later", 12, kNoon, Plus(kNoon, 1801), true},
        {"no selection", kNoSelection, kNoon, Plus(kNoon, 100000), false},
        {"past the last entry", 13, kNoon, Plus(kNoon, -100000), false},
        {"-1min across midnight, before", 2, afterMidnight, Plus(afterMidnight, -61), true},
        {"-1min across midnight, at", 2, afterMidnight, Plus(afterMidnight, -60), false},
        {"-1min across midnight, after", 2, afterMidnight, Plus(afterMidnight, -59), false},
        // The offset moves the wall-clock text, so 45 real seconds across the change count as more.
        {"-1min across the spring change", 2, springSource, springDestination, true},
        // One hour apart, the same local text.
        {"any across the autumn change", 0, firstHalfPast, secondHalfPast, false},
        {"newer across the autumn change", 7, firstHalfPast, secondHalfPast, false},
    };
    EXPECT_EQ(FormatLocalDate(afterMidnight.Seconds, -1), "2018-12-31 23:59:30");
    // The shift in minutes is applied to the wall-clock text, not to the real time: 03:00:30
    // becomes 02:59:30, a time that does not occur on that day. Subtracting a real minute would
    // give 01:59:30 and turn the result of the spring case around.
    EXPECT_EQ(FormatLocalDate(springSource.Seconds, -1), "2019-03-31 02:59:30");
    settings.CheckSize = false;
    settings.CheckDate = true;
    for (const DateCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The row holds the date text from when it was added, so it has to be made again after
        // each change of the file's time.
        sourceRows.Clear();
        WriteAt(source, "dated.txt", "abc", test.Source);
        WriteAt(destination, "dated.txt", "abc", test.Destination);
        AddRowFromDisk(sourceRows, source, "dated.txt");
        settings.DateMode = test.Mode;
        Check();
        EXPECT_EQ(sourceRows.IsMarked(0), test.Expected);
    }
}

// Sizes are 64-bit; older content files hold the low 32 bits as a signed number.
TEST_F(PlannerTest, SizeTextsOfLargeFiles) {
    // The file exists only in the destination. The source side is the row's text alone, so each
    // case can claim a size without a file of that size.
    const std::string big = destination / "big.bin";
    const int descriptor = ::open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::ftruncate(descriptor, 3'000'000'000), 0);
    ::close(descriptor);

    struct Case {
        const char* SizeText;
        bool Expected;
    };
    // 3,000,000,000 less 4,294,967,296 is -1,294,967,296, so that negative text is accepted as the
    // same size. A positive text is compared in full: 7,294,967,296 shares the low 32 bits but is
    // selected.
    const Case cases[] = {
        {"-1294967296", false},                                               // the low 32 bits of 3,000,000,000
        {"3000000000", false},  {"-1294967295", true}, {"7294967296", true},  // same low 32 bits, other size
        {"705032704", true},
    };
    settings.CheckSize = true;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.SizeText);
        sourceRows.Clear();
        sourceRows.AppendRow("big.bin", test.SizeText, "2019-06-15 12:00:00");
        Check();
        EXPECT_EQ(sourceRows.IsMarked(0), test.Expected);
    }
}

// Sets up marks that tell three fates apart in both passes: judged and cleared, judged and
// selected, or never reached. It reuses the parent's setup, which must run first for the default
// options.
class PlannerStopTest : public PlannerTest {
protected:
    void SetUp() override {
        PlannerTest::SetUp();
        // Identical files: a row the planner judges ends unmarked; one it does not keeps its mark.
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            WriteAt(source, name, "same");
            WriteAt(destination, name, "same");
            AddRowFromDisk(sourceRows, source, name);
        }
        // A destination-only row first: judging it would select it.
        WriteAt(destination, "x-extra.txt", "x");
        // The rows are added in the order in which the pass must meet them; a.txt has no row here,
        // so the destination list is not parallel to the source list.
        AddRowFromDisk(destinationRows, destination, "x-extra.txt");
        AddRowFromDisk(destinationRows, destination, "b.txt");
        AddRowFromDisk(destinationRows, destination, "c.txt");
        MarkAll(sourceRows);
        MarkAll(destinationRows);
    }
};

TEST_F(PlannerStopTest, StopInTheSourcePassKeepsTheMarksFromTheStoppedRowOn) {
    // Sets the stop flag when this exact status line is shown, that is, on the second row, after
    // a.txt has been judged.
    host.StopAtStatus(state, "Checking source folder: b.txt");

    Check();

    EXPECT_THAT(Marks(sourceRows), ElementsAre(false, true, true));
    // The first destination row is reached, unmarked and judged no further.
    EXPECT_THAT(Marks(destinationRows), ElementsAre(false, true, true));
    // x-extra.txt would have been listed if judged, so the empty delete list shows that the second
    // pass ended before its first verdict.
    EXPECT_THAT(log.Entries(LogTarget::Activity), ElementsAre(kCheckHeader, kAddHeading, kDeleteHeading));
    EXPECT_THAT(host.Counters(CaptionSide::Destination), IsEmpty());
    EXPECT_THAT(host.LastStatus(), MatchesRegex(R"(Analyze interrupted\. \([0-9]{2}:[0-9]{2}:[0-9]{2}\))"));
}

TEST_F(PlannerStopTest, StopInTheDestinationPassUnmarksTheStoppedRow) {
    host.StopAtStatus(state, "Checking destination folder: b.txt");

    Check();

    EXPECT_THAT(Marks(sourceRows), ElementsAre(false, false, false));
    // x-extra.txt was judged before the stop and is selected. b.txt is reached and loses its old
    // mark without a verdict, and c.txt is not reached and keeps it. In the source pass, by
    // contrast, the stopped row keeps its mark.
    EXPECT_THAT(Marks(destinationRows), ElementsAre(true, false, true));
    EXPECT_THAT(log.Entries(LogTarget::Activity),
                ElementsAre(kCheckHeader, kAddHeading, kDeleteHeading, "x-extra.txt"));
    EXPECT_THAT(host.Counters(CaptionSide::Destination), ElementsAre("= -1 ="));
    EXPECT_THAT(host.LastStatus(), MatchesRegex(R"(Analyze interrupted\. \([0-9]{2}:[0-9]{2}:[0-9]{2}\))"));
}

// A source that cannot be examined must never cost the destination its files.
TEST_F(PlannerTest, ASourceThatCannotBeExaminedSelectsNothingForDeletion) {
    const TempFolder top;
    std::filesystem::create_symlink("loop", top / "loop");  // every look through it fails with ELOOP
    sourceRoot = top / "loop/source/";
    WriteAt(destination, "a.txt", "a");
    destination.MakeFolder("empty/");
    AddRowFromDisk(destinationRows, destination, "a.txt");
    AddFolderRow(destinationRows, "empty/");
    // Marked in advance, so the test also shows that a deletion selected earlier does not outlive
    // a look that failed.
    MarkAll(destinationRows);

    Check();

    EXPECT_THAT(Marks(destinationRows), ElementsAre(false, false));
    EXPECT_THAT(ReportOf().Deleted, IsEmpty());
    EXPECT_THAT(host.Counters(CaptionSide::Destination), IsEmpty());
    // One line per row that could not be judged, each naming the full source path; the folder's
    // path is given without its final slash.
    ASSERT_EQ(log.Entries(LogTarget::Error).size(), 2u);
    EXPECT_THAT(log.Entries(LogTarget::Error)[0], HasSubstr(top / "loop/source/a.txt"));
    EXPECT_THAT(log.Entries(LogTarget::Error)[0], HasSubstr("symbolic links"));
    EXPECT_THAT(log.Entries(LogTarget::Error)[1], HasSubstr(top / "loop/source/empty"));
}

TEST_F(PlannerTest, ASourceRootThatIsGoneSelectsNothingForDeletion) {
    WriteAt(destination, "a.txt", "a");
    AddRowFromDisk(destinationRows, destination, "a.txt");
    // With the root gone, each look below it would say "no such file", the same answer as for a
    // file truly deleted. The root has to be told apart, or an unplugged source would empty the
    // destination.
    sourceRoot = source / "unplugged/";

    Check();

    EXPECT_THAT(Marks(destinationRows), ElementsAre(false));
    // The error names the root, which is the cause, and there is one such line for the one
    // destination row.
    ASSERT_EQ(log.Entries(LogTarget::Error).size(), 1u);
    EXPECT_THAT(log.Entries(LogTarget::Error)[0], HasSubstr(sourceRoot));
}

// What the comparison could not judge is counted, so the end of a sync reports it as failed.
TEST_F(PlannerTest, RowsHeldBackForWantOfALookAreCounted) {
    const TempFolder top;
    std::filesystem::create_symlink("loop", top / "loop");
    WriteAt(source, "a.txt", "a");
    WriteAt(destination, "b.txt", "b");
    AddRowFromDisk(sourceRows, source, "a.txt");
    AddRowFromDisk(destinationRows, destination, "b.txt");
    AddFolderRow(destinationRows, "gone/");
    // This path leaves the root, so it cannot be judged whatever the roots are; it accounts for
    // the one held-back copy in each case that can read the destination.
    sourceRows.AppendRow("../outside.txt", "1", "2019-06-15 12:00:00");
    const std::string realSource = sourceRoot;
    const std::string realDestination = destinationRoot;

    // Two rows on each side. With the source unreadable, b.txt and gone/ are held back, giving 2
    // deletions, while a.txt can still be judged against the destination. With the destination
    // unreadable, a.txt joins the outside path, giving 2 copies.
    struct Case {
        const char* What;
        std::string Source;
        std::string Destination;
        bool RemoveSlave;
        int HeldBackCopies;
        int HeldBackDeletions;
    };
    for (const Case& c : {
             Case{"both sides readable", realSource, realDestination, true, 1, 0},
             Case{"the source cannot be examined", top / "loop/source/", realDestination, true, 1, 2},
             Case{"removals off", top / "loop/source/", realDestination, false, 1, 0},
             Case{"the source root is gone", source / "unplugged/", realDestination, true, 1, 2},
             Case{"the destination cannot be examined", realSource, top / "loop/destination/", true, 2, 0},
         }) {
        sourceRoot = c.Source;
        destinationRoot = c.Destination;
        settings.RemoveSlave = c.RemoveSlave;
        // Both counts live in the plan, which the cases share, so each case starts again from
        // zero.
        plan.ClearHeldBack();
        Check();
        EXPECT_EQ(plan.HeldBackCopies, c.HeldBackCopies) << c.What;
        EXPECT_EQ(plan.HeldBackDeletions, c.HeldBackDeletions) << c.What;
        // No sync has run here, so the overall number of files not deleted consists of the
        // held-back deletions alone.
        EXPECT_EQ(NotDeletedInAll(state, plan), c.HeldBackDeletions) << c.What;
    }
}

TEST_F(PlannerTest, MissingUnderAFileIsAbsence) {
    WriteAt(source, "plain", "p");
    WriteAt(destination, "plain/a.txt", "a");
    AddRowFromDisk(destinationRows, destination, "plain/a.txt");

    Check();  // source/plain/a.txt: ENOTDIR, a definite "not there"

    // A file in the place of a parent folder proves that nothing can lie below it, so the row is
    // selected and no error is logged, unlike a look that fails with ELOOP or a refused
    // permission.
    EXPECT_THAT(MarkedPaths(destinationRows), ElementsAre("plain/a.txt"));
    EXPECT_THAT(log.Entries(LogTarget::Error), IsEmpty());
}

TEST_F(PlannerTest, ADestinationThatCannotBeExaminedSelectsNothingForCopying) {
    const TempFolder top;
    std::filesystem::create_symlink("loop", top / "loop");
    destinationRoot = top / "loop/destination/";
    WriteAt(source, "a.txt", "a");
    AddRowFromDisk(sourceRows, source, "a.txt");
    AddFolderRow(sourceRows, "empty/");
    MarkAll(sourceRows);

    Check();

    // The reverse of the unreadable source: a destination that gives no answer must not pass for
    // an empty one, or the whole source would be selected for copying.
    EXPECT_THAT(Marks(sourceRows), ElementsAre(false, false));
    EXPECT_THAT(ReportOf().Added, IsEmpty());
    ASSERT_EQ(log.Entries(LogTarget::Error).size(), 2u);
    EXPECT_THAT(log.Entries(LogTarget::Error)[0], HasSubstr(top / "loop/destination/a.txt"));
}

TEST_F(PlannerTest, RowsWhosePathLeavesTheRootAreNeverMarked) {
    // The last text needs its length of 11, as it holds a null character after "a.txt". Without
    // the length it would end there and be an ordinary path.
    const std::vector<std::string> escaping = {"../outside.txt", "/etc/hostname", "sub/../../outside.txt",
                                               "./a.txt",        "sub/./a.txt",   std::string("a.txt\0/../x", 11)};
    // These files exist so that "./a.txt" and "sub/./a.txt" lead to something real. The
    // destination has neither, so a path accepted despite its form would be marked for copying.
    WriteAt(source, "a.txt", "a");
    WriteAt(source, "sub/a.txt", "a");
    for (const std::string& path : escaping) {
        sourceRows.AppendRow(path, "1", "2019-06-15 12:00:00");
        destinationRows.AppendRow(path, "1", "2019-06-15 12:00:00");
    }
    MarkAll(sourceRows);
    MarkAll(destinationRows);

    Check();

    EXPECT_THAT(MarkedPaths(sourceRows), IsEmpty());
    EXPECT_THAT(MarkedPaths(destinationRows), IsEmpty());
    EXPECT_THAT(log.Entries(LogTarget::Activity), ElementsAre(kCheckHeader, kAddHeading, kDeleteHeading));
    // One error per row on each side: six paths in two catalogues give twelve lines, so no
    // rejected row goes by in silence.
    EXPECT_EQ(log.Entries(LogTarget::Error).size(), 2 * escaping.size());
}

TEST_F(PlannerTest, UsesTranslatedTextsAndFallsBackOnBrokenOnes) {
    WriteAt(source, "a.txt", "a");
    AddRowFromDisk(sourceRows, source, "a.txt");
    TextOverrides translated;
    translated.Set("FrmMain.m_acMCheckingMaster", "Quelle prüfen");
    // Holds one %s for the time, like the built-in text, so the planner can use it as it is.
    translated.Set("FrmMain.m_acMAnalyzeDone", "Analyse fertig. (%s)");
    SetTimes(source.Path(), kNoon);
    SetTimes(destination.Path(), kNoon);

    Check(translated);

    EXPECT_EQ(host.Statuses().front(), "Quelle prüfen: a.txt");
    EXPECT_THAT(host.LastStatus(), MatchesRegex(R"(Analyse fertig\. \([0-9:]{8}\))"));

    // This text asks for a number and two strings where one time is supplied. It must not be used
    // for formatting, so the built-in English line appears instead.
    translated.Set("FrmMain.m_acMAnalyzeDone", "Fertig: %d %s %s");
    ResetRecords();
    Check(translated);
    EXPECT_THAT(host.LastStatus(), MatchesRegex(R"(Analyze done\. \([0-9:]{8}\))"));
}

// Each marked row keeps the first reason in the order missing, size, date, content, kind, whichever
// order the tests run in; the plan itself is the marks as before.
TEST_F(PlannerTest, EachMarkedRowKeepsTheFirstReasonThatFired) {
    settings.AddMaster = true;
    settings.CheckDate = true;
    settings.DateMode = 0;
    settings.CheckContent = true;
    settings.CompareMethod = 1;
    WriteAt(source, "missing.txt", "m");
    // Differs in size, date and content at once; only the size may be kept as the reason. date.txt
    // below has equal sizes, so there the date comes before the content.
    WriteAt(source, "size.txt", "longer", Plus(kNoon, 3600));
    WriteAt(destination, "size.txt", "short");
    WriteAt(source, "date.txt", "AAAA", Plus(kNoon, 3600));
    WriteAt(destination, "date.txt", "BBBB");
    WriteAt(source, "content.txt", "AAAA");
    WriteAt(destination, "content.txt", "BBBB");
    WriteAt(source, "same.txt", "same");
    WriteAt(destination, "same.txt", "same");
    // A file against a link of the same size ("a.txt" has five letters): another kind, and with
    // another date too the date comes first.
    WriteAt(source, "kind", "12345");
    WriteAt(source, "kind-dated", "12345", Plus(kNoon, 3600));
    for (const char* name : {"kind", "kind-dated"}) {
        std::filesystem::create_symlink("a.txt", destination / name);
        // Gives the link the time that WriteAt() uses by default, so "kind" agrees in size and
        // date and leaves the kind as its reason, while "kind-dated" differs by an hour.
        SetTimes(destination / name, kNoon);
    }
    // A folder row where the destination has a file.
    source.MakeFolder("folder-now/");
    // Something stands at that path, so the reason is the kind and not "missing", although no
    // folder is there.
    WriteAt(destination, "folder-now", "a file");
    const struct {
        const char* Path;
        CopyReason Reason;
    } expected[] = {
        {"missing.txt", CopyReason::Missing}, {"size.txt", CopyReason::Size},    {"date.txt", CopyReason::Date},
        {"content.txt", CopyReason::Content}, {"same.txt", CopyReason::None},    {"kind", CopyReason::Kind},
        {"kind-dated", CopyReason::Date},     {"folder-now/", CopyReason::Kind},
    };
    // The rows are added in the order of the table, so a table index is also the row number used
    // in the checks below.
    for (const auto& e : expected) {
        if (std::string_view(e.Path).ends_with('/'))
            AddFolderRow(sourceRows, e.Path);
        else
            AddRowFromDisk(sourceRows, source, e.Path);
    }
    for (const char* name : {"size.txt", "date.txt", "content.txt", "same.txt", "kind", "kind-dated", "folder-now"})
        AddRowFromDisk(destinationRows, destination, name);

    Check();
    for (std::size_t row = 0; row < std::size(expected); ++row) {
        // The lookup goes by path and also takes the mark; same.txt is unmarked and must give no
        // reason.
        EXPECT_EQ(plan.Reasons.Of(expected[row].Path, sourceRows.IsMarked(row)), expected[row].Reason)
            << expected[row].Path;
        // Ties the two results together: a row has a reason exactly when it is marked.
        EXPECT_EQ(sourceRows.IsMarked(row), expected[row].Reason != CopyReason::None) << expected[row].Path;
    }
}

}  // namespace
}  // namespace vantro::engine
