/*
 * Checks how a run's activity and error logs are written, archived, pruned and escaped, mostly on
 * real files in a temporary folder. BeginRunLogs deals with the logs of the run before and starts
 * new ones, entries follow, and Flush comes before most reads because an entry may reach its file
 * later than the call that wrote it. Parsing archive names and choosing which archives to remove
 * are also tested as plain functions, without files. A fixed time zone and fixed run times make
 * the expected stamps and names exact.
 */
#include "sync/run_logs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/recording_log.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"

namespace vantro::sync {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using vantro::testing::LocalTime;
using vantro::testing::ReadWholeFile;
using vantro::testing::ScopedTimeZone;
using vantro::testing::TempFolder;

class RunLogsTest : public ::testing::Test {
protected:
    RunLogsTest() { logs.CreateLogFolder(); }

    // The file names in the log folder.
    [[nodiscard]] std::vector<std::string> LogFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(logs.LogFolder())) names.push_back(entry.path().filename());
        return names;
    }
    [[nodiscard]] std::string Activity() const { return ReadWholeFile(logs.ActivityLogPath()); }
    [[nodiscard]] std::string Errors() const { return ReadWholeFile(logs.ErrorLogPath()); }
    [[nodiscard]] std::string InFolder(const std::string& name) const { return ReadWholeFile(logs.LogFolder() + name); }

    // The order of these members matters: the zone is in force before LocalTime works out the run
    // times, and storage exists before logs takes its path. Destruction runs in reverse, so logs
    // goes before its folder.
    ScopedTimeZone zone{"Europe/Berlin"};
    TempFolder storage;
    RunLogs logs{storage.Path()};
    // This time falls in Berlin's summer time and runB in its winter time, so stamps are checked
    // under both offsets.
    const std::time_t runA = LocalTime(2024, 5, 1, 10, 0, 0);
    const std::time_t runB = LocalTime(2024, 12, 24, 18, 5, 7);
};

TEST_F(RunLogsTest, PathsKeepTheDoubledSeparator) {
    // The folder is given with its trailing slash and RunLogs adds another; POSIX resolves
    // repeated slashes as one.
    const RunLogs named("/var/lib/vantro/");
    EXPECT_EQ(named.LogFolder(), "/var/lib/vantro//Vantro_Log/");
    EXPECT_EQ(named.ActivityLogPath(), "/var/lib/vantro//Vantro_Log/VantroLog.txt");
    EXPECT_EQ(named.ErrorLogPath(), "/var/lib/vantro//Vantro_Log/VantroErrorLog.txt");
    EXPECT_TRUE(fs::is_directory(storage / "Vantro_Log"));
}

TEST_F(RunLogsTest, EachEntryEndsWithCrLfAfterTheRunsTimeStamp) {
    logs.BeginRunLogs(runA);
    // The line breaks inside a heading reach the file as they are, whereas those inside an entry
    // are written as visible escapes.
    logs.WriteLogHeading("\r\nResult of folder scan\r\n---", LogTarget::Activity);
    logs.WriteLogEntry("a.txt\t12\t2019-01-11 17:03:09", LogTarget::Activity);
    logs.WriteLogEntry("could not copy a.txt", LogTarget::Error);
    logs.Flush();
    // Each log opens with the run's time and an empty line; the heading's own leading CR LF adds a
    // second empty line here.
    EXPECT_EQ(Activity(),
              "2024-05-01 10:00:00\r\n\r\n"
              "\r\nResult of folder scan\r\n---\r\n"
              "a.txt\t12\t2019-01-11 17:03:09\r\n");
    EXPECT_EQ(Errors(), "2024-05-01 10:00:00\r\n\r\ncould not copy a.txt\r\n");
}

TEST_F(RunLogsTest, ArchivingKeepsThePreviousRunUnderTheNewRunsStartTime) {
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("from A", LogTarget::Activity);
    logs.WriteLogEntry("error in A", LogTarget::Error);
    // No Flush comes first: starting run B has to bring A's pending entries into the files before
    // they are archived.
    logs.BeginRunLogs(runB);
    logs.WriteLogEntry("from B", LogTarget::Activity);
    logs.Flush();

    EXPECT_THAT(LogFiles(), UnorderedElementsAre("VantroLog.txt", "VantroErrorLog.txt", "VantroLog_20241224180507.txt",
                                                 "VantroErrorLog_20241224180507.txt"));
    // The name carries the time run B began, while the first line inside still tells when run A
    // began.
    EXPECT_EQ(InFolder("VantroLog_20241224180507.txt"), "2024-05-01 10:00:00\r\n\r\nfrom A\r\n");
    EXPECT_EQ(InFolder("VantroErrorLog_20241224180507.txt"), "2024-05-01 10:00:00\r\n\r\nerror in A\r\n");
    EXPECT_EQ(Activity(), "2024-12-24 18:05:07\r\n\r\nfrom B\r\n");
    EXPECT_EQ(Errors(), "2024-12-24 18:05:07\r\n\r\n");
}

// Runs within one second (a script calling vantro-cli in a loop) each keep their log: the archive
// takes the next number before the extension and never replaces an earlier one.
TEST_F(RunLogsTest, NoRunWithinTheSameSecondLosesItsLog) {
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("from A", LogTarget::Activity);
    logs.WriteLogEntry("error in A", LogTarget::Error);
    for (const char* run : {"B", "C", "D"}) {
        logs.BeginRunLogs(runB);
        logs.WriteLogEntry(std::string("from ") + run, LogTarget::Activity);
    }
    // This last start archives D, so A has the plain name, B gets (2), C gets (3) and D gets (4).
    logs.BeginRunLogs(runB);
    logs.Flush();
    const std::string stampB = "2024-12-24 18:05:07\r\n\r\n";
    EXPECT_EQ(InFolder("VantroLog_20241224180507.txt"), "2024-05-01 10:00:00\r\n\r\nfrom A\r\n");
    EXPECT_EQ(InFolder("VantroLog_20241224180507 (2).txt"), stampB + "from B\r\n");
    EXPECT_EQ(InFolder("VantroLog_20241224180507 (3).txt"), stampB + "from C\r\n");
    EXPECT_EQ(InFolder("VantroLog_20241224180507 (4).txt"), stampB + "from D\r\n");
    EXPECT_EQ(InFolder("VantroErrorLog_20241224180507.txt"), "2024-05-01 10:00:00\r\n\r\nerror in A\r\n");
    EXPECT_EQ(InFolder("VantroErrorLog_20241224180507 (4).txt"), stampB);
    EXPECT_EQ(Activity(), stampB);
    // Four archives of each log and the two current logs make 4 + 4 + 2 = 10. The error logs of B,
    // C and D are archived although they hold only a time stamp.
    EXPECT_EQ(LogFiles().size(), 10u);
}

// The accepted form is the log's name, an underscore, fourteen digits and, from the second archive
// of a stamp on, a space and the number in parentheses. A plain name counts as number 1, so "(1)"
// and "(02)" are refused: they would be second spellings of an archive that already has a name.
TEST(LogArchiveNames, OnlyTheArchivesFormsAreArchives) {
    const struct {
        std::string Name;
        bool Archive;
        std::string_view Log;
        unsigned Number;
    } cases[] = {
        {"VantroLog_20240501100000.txt", true, "VantroLog", 1},
        {"VantroErrorLog_20240501100000.txt", true, "VantroErrorLog", 1},
        {"VantroLog_20240501100000 (2).txt", true, "VantroLog", 2},
        {"VantroErrorLog_20240501100000 (137).txt", true, "VantroErrorLog", 137},
        {"VantroLog_20240501100000 (1).txt", false, "", 0},
        {"VantroLog_20240501100000 (02).txt", false, "", 0},
        {"VantroLog_20240501100000(2).txt", false, "", 0},
        {"VantroLog_20240501100000 (x).txt", false, "", 0},
        {"VantroLog_20240501100000 ().txt", false, "", 0},
        {"VantroLog_2024050110000.txt", false, "", 0},
        {"VantroLog_notes.txt", false, "", 0},
        {"VantroLog.txt", false, "", 0},
        {"VantroLog_20240501100000.txt.bak", false, "", 0},
        {"OtherLog_20240501100000.txt", false, "", 0},
    };
    for (const auto& c : cases) {
        const std::optional<LogArchive> archive = ParseArchiveName(c.Name);
        ASSERT_EQ(archive.has_value(), c.Archive) << c.Name;
        // Refused names end here, so the empty Log and the 0 in their rows are never compared.
        if (!archive) continue;
        EXPECT_EQ(archive->Log, c.Log) << c.Name;
        EXPECT_EQ(archive->Number, c.Number) << c.Name;
        EXPECT_EQ(archive->Stamp, "20240501100000") << c.Name;
        // Parsing and then building must give back the same text, which ties ParseArchiveName and
        // ArchiveName together: a change to one form needs the other changed too.
        EXPECT_EQ(ArchiveName(archive->Log, archive->Stamp, archive->Number), c.Name) << "made the same way";
    }
}

// Which archives go: beyond the number kept of each log, then the oldest of both while they hold
// more than the limit; the newest of each log stays whatever its size.
TEST(LogArchiveRetention, RemovesTheOldestBeyondTheNumberAndTheSize) {
    const auto archive = [](std::string_view log, const char* stamp, unsigned number, std::uint64_t bytes) {
        return LogArchive{ArchiveName(log, stamp, number), log, stamp, number, bytes};
    };
    // The rows are deliberately out of age order. Numbers 9 and 10 share a stamp because a
    // comparison as text would put "(10)" before "(9)" and take the wrong one for the older.
    const std::vector<LogArchive> folder = {
        archive("VantroLog", "20240103000000", 1, 100),     archive("VantroLog", "20240101000000", 1, 100),
        archive("VantroLog", "20240102000000", 10, 100),    archive("VantroLog", "20240102000000", 9, 100),
        archive("VantroErrorLog", "20240101000000", 1, 10), archive("VantroErrorLog", "20240103000000", 1, 10),
    };
    // A limit of 0 means no limit. The six archives hold 4 x 100 + 2 x 10 = 420 bytes. With 250
    // allowed, removing the two of 1 January leaves 310, and removing number 9 of 2 January leaves
    // 210, which fits. With a limit of 1, the newest of each log still stay, 110 bytes in all.
    const struct {
        const char* What;
        int Keep;
        std::uint64_t MaxBytes;
        std::vector<std::string> Removed;
    } cases[] = {
        {"no limits", 0, 0, {}},
        {"count alone, per log; (10) is newer than (9)",
         2,
         0,
         {"VantroLog_20240101000000.txt", "VantroLog_20240102000000 (9).txt"}},
        {"count within limit", 4, 0, {}},
        {"size alone, oldest first over both logs",
         0,
         250,
         {"VantroLog_20240101000000.txt", "VantroErrorLog_20240101000000.txt", "VantroLog_20240102000000 (9).txt"}},
        {"count first, then size",
         3,
         200,
         {"VantroLog_20240101000000.txt", "VantroErrorLog_20240101000000.txt", "VantroLog_20240102000000 (9).txt",
          "VantroLog_20240102000000 (10).txt"}},
        {"the newest of each log stays even above the limit",
         0,
         1,
         {"VantroLog_20240101000000.txt", "VantroErrorLog_20240101000000.txt", "VantroLog_20240102000000 (9).txt",
          "VantroLog_20240102000000 (10).txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(ArchivesToRemove(folder, c.Keep, c.MaxBytes), UnorderedElementsAreArray(c.Removed)) << c.What;
    }
}

// The size limit on real files: a folder of big archives loses its oldest when the run archives.
TEST_F(RunLogsTest, ArchivesBeyondTheSizeLimitGoOldestFirst) {
    const std::string big(std::size_t{900} * 1024, 'x');
    for (int day = 1; day <= 3; ++day)
        std::ofstream(logs.LogFolder() + fmt::format("VantroLog_202401{:02}120000.txt", day)) << big;
    // At 2700 KiB this file alone exceeds the limit set below; if it counted, the archives of 2
    // and 3 January would go as well.
    std::ofstream(logs.LogFolder() + "VantroLog_notes.txt") << big << big << big;  // not an archive: not counted
    std::ofstream(logs.ActivityLogPath()) << "previous run";
    logs.ArchiveMaxMB = 2;  // 2.6 MiB of archives: the oldest goes, 1.8 MiB stay
    logs.BeginRunLogs(runA);
    logs.Flush();
    // There is no archived error log, because no error log existed when the run began.
    EXPECT_THAT(LogFiles(), UnorderedElementsAre("VantroLog.txt", "VantroErrorLog.txt", "VantroLog_notes.txt",
                                                 "VantroLog_20240102120000.txt", "VantroLog_20240103120000.txt",
                                                 "VantroLog_20240501100000.txt"));
}

TEST_F(RunLogsTest, WithoutArchivingThePreviousLogsAreDeleted) {
    logs.ArchiveLog = false;
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("from A", LogTarget::Activity);
    logs.BeginRunLogs(runB);
    logs.Flush();
    EXPECT_THAT(LogFiles(), UnorderedElementsAre("VantroLog.txt", "VantroErrorLog.txt"));
    EXPECT_EQ(Activity(), "2024-12-24 18:05:07\r\n\r\n");
}

TEST_F(RunLogsTest, SwitchedOffARunLeavesNoLogsButStillArchives) {
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("from A", LogTarget::Activity);
    logs.EnableLog = false;
    // With logging off, the start still archives run A's logs but opens no new ones, and the
    // entries that follow are dropped.
    logs.BeginRunLogs(runB);
    logs.WriteLogEntry("from B", LogTarget::Activity);
    logs.WriteLogEntry("error in B", LogTarget::Error);
    logs.Flush();
    EXPECT_THAT(LogFiles(), UnorderedElementsAre("VantroLog_20241224180507.txt", "VantroErrorLog_20241224180507.txt"));

    logs.ArchiveLog = false;
    // Both switches are off now: the start makes no logs, and archives already in the folder stay.
    logs.BeginRunLogs(runA);
    EXPECT_THAT(LogFiles(), UnorderedElementsAre("VantroLog_20241224180507.txt", "VantroErrorLog_20241224180507.txt"));
}

TEST_F(RunLogsTest, PrintableTextsAreStoredAsTheirBytes) {
    logs.BeginRunLogs(runA);
    // The literal is split because a hex escape takes in every hex digit after it: the c of "cher"
    // and the e of "e.txt" would otherwise become part of the byte before them.
    const std::string umlauts =
        "B\xC3\xBC"
        "cher/Gr\xC3\xB6\xC3\x9F"
        "e.txt\t5\t2024-05-01 10:00:00";
    const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC/\xE5\x86\x99\xE7\x9C\x9F.jpg";
    logs.WriteLogEntry(umlauts, LogTarget::Activity);
    logs.WriteLogEntry(cjk, LogTarget::Activity);
    logs.Flush();
    EXPECT_EQ(Activity(), "2024-05-01 10:00:00\r\n\r\n" + umlauts + "\r\n" + cjk + "\r\n");
    EXPECT_NE(Activity().substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
}

// A name is bytes from anyone: in the log it must not begin a line of its own (a forged
// "- created successfully" or time stamp), move a terminal's cursor when the log is shown with cat, or
// pass for another name. It is written as the terminal shows it; a row's tabs stay its separators.
TEST_F(RunLogsTest, NamesAreWrittenAsTheTerminalShowsThem) {
    const struct {
        const char* What;
        std::string Entry;
        std::string Written;
    } cases[] = {
        {"a line feed forging a line", "evil\n2024-05-01 10:00:00 - created successfully",
         "evil\\n2024-05-01 10:00:00 - created successfully"},
        {"CR LF in a row's name", "a\r\nb.txt\t12\t2019-01-11 17:03:09", "a\\r\\nb.txt\t12\t2019-01-11 17:03:09"},
        {"a tab in a name and the row's tabs", "x\ty.txt\t5\t2024-01-01", "x\ty.txt\t5\t2024-01-01"},
        {"an escape sequence and a bell", "clear\x1b[2J\x07.txt - FAILED to create",
         "clear\\x1b[2J\\x07.txt - FAILED to create"},
        {"a backslash, so that escapes are never ambiguous", "back\\n.txt", "back\\\\n.txt"},
        {"invalid UTF-8", "latin1-\xE9\xFF.txt", "latin1-\\xe9\\xff.txt"},
        {"a C1 control and a direction override", "c1\xC2\x9B-\xE2\x80\xAEtxt.exe", "c1\\u{009b}-\\u{202e}txt.exe"},
    };
    // Every case begins a run; without archiving, that deletes the logs of the case before, so
    // each file holds one entry.
    logs.ArchiveLog = false;
    for (const auto& c : cases) {
        logs.BeginRunLogs(runA);
        logs.WriteLogEntry(c.Entry, LogTarget::Activity);
        logs.WriteLogEntry(c.Entry, LogTarget::Error);
        logs.Flush();
        EXPECT_EQ(Activity(), "2024-05-01 10:00:00\r\n\r\n" + c.Written + "\r\n") << c.What;
        EXPECT_EQ(Errors(), "2024-05-01 10:00:00\r\n\r\n" + c.Written + "\r\n") << c.What;
    }
}

TEST_F(RunLogsTest, EntriesReachTheFileWithinASecondWithoutFlush) {
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("pending", LogTarget::Activity);
    // A generous bound: the promise is one second, the check only that it happens unprompted.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polling ends the test soon after the entry lands. If it never does, the loop gives up and
    // the comparison below fails.
    while (Activity().find("pending\r\n") == std::string::npos && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Activity(), "2024-05-01 10:00:00\r\n\r\npending\r\n");
}

TEST_F(RunLogsTest, EntriesFromTwoThreadsStayWhole) {
    logs.BeginRunLogs(runA);
    constexpr int kEntries = 2000;
    auto writer = [this](const std::string& prefix) {
        for (int i = 0; i < kEntries; ++i) logs.WriteLogEntry(prefix + std::to_string(i), LogTarget::Activity);
    };
    std::thread worker(writer, std::string(300, 'w'));
    writer(std::string(300, 'u'));
    worker.join();
    logs.Flush();
    const std::vector<std::string> lines = vantro::testing::SplitCrLfLines(Activity());
    // The time stamp and the empty line come before the 2 x 2000 entries, 4002 lines in all.
    ASSERT_EQ(lines.size(), 2u + 2 * kEntries);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // An entry is 300 equal letters and a number, so it has at least 301 characters and the
        // first one that differs from the start is the digit at index 300. A piece of the other
        // thread's entry among the letters would move that index.
        ASSERT_GE(line.size(), 301u) << i;
        EXPECT_EQ(line.find_first_not_of(line[0]), 300u) << i;
    }
}

TEST_F(RunLogsTest, AMissingLogFolderIsCreatedAtRunStartAndFileErrorsAreSilent) {
    fs::remove_all(logs.LogFolder());
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("kept", LogTarget::Activity);
    logs.Flush();
    EXPECT_EQ(Activity(), "2024-05-01 10:00:00\r\n\r\nkept\r\n");

    // A storage folder that does not exist loses every entry without complaint.
    RunLogs nowhere(storage / "missing/");
    // Starting a run makes the log folder but not the storage folder above it, so there is nowhere
    // to write. CreateLogFolder, in contrast, makes the folders above as well.
    nowhere.BeginRunLogs(runA);
    nowhere.WriteLogEntry("lost", LogTarget::Activity);
    nowhere.Flush();
    EXPECT_FALSE(fs::exists(storage / "missing"));
}

TEST_F(RunLogsTest, FlushLetsTheFilesBeRemovedBetweenRuns) {
    logs.BeginRunLogs(runA);
    logs.WriteLogEntry("one", LogTarget::Activity);
    logs.Flush();
    ASSERT_EQ(::unlink(logs.ActivityLogPath().c_str()), 0);  // "Clear log" between runs
    logs.WriteLogEntry("two", LogTarget::Activity);
    logs.Flush();
    // The file is made anew and holds no time stamp, as only BeginRunLogs writes one. Had the log
    // kept the removed file open after Flush, "two" would have gone there and been lost.
    EXPECT_EQ(Activity(), "two\r\n");
}

// Making an archive removes the oldest archives of its kind beyond the number kept; other files of
// the folder, and the other kind's archives, are left alone.
TEST_F(RunLogsTest, ANewArchiveRemovesTheOldestBeyondTheNumberKept) {
    // The new archive joins 32 old ones, 33 in all: keeping 30 removes three, keeping 3 removes
    // thirty, and 0 removes none.
    const struct {
        int Keep;
        std::size_t ActivityArchivesLeft;
    } cases[] = {{30, 30}, {3, 3}, {0, 33}};
    for (const auto& c : cases) {
        fs::remove_all(logs.LogFolder());
        logs.CreateLogFolder();
        // Day 32 gives a stamp that is no calendar date but still counts as an archive, since only
        // its digits matter.
        for (int day = 1; day <= 32; ++day) {
            std::ofstream(logs.LogFolder() + fmt::format("VantroLog_202401{:02}120000.txt", day)) << "old";
        }
        std::ofstream(logs.LogFolder() + "VantroErrorLog_20240101120000.txt") << "other kind";
        std::ofstream(logs.LogFolder() + "VantroLog_notes.txt") << "not an archive";
        std::ofstream(logs.ActivityLogPath()) << "previous run";
        logs.ArchiveKeep = c.Keep;
        logs.BeginRunLogs(runA);
        logs.Flush();

        std::vector<std::string> archives;
        for (const std::string& name : LogFiles())
            if (name.starts_with("VantroLog_2") && name != "VantroLog_notes.txt") archives.push_back(name);
        // Stamps have a fixed width and no archive here is numbered, so sorting as text puts the
        // oldest first and the newest last.
        std::sort(archives.begin(), archives.end());
        EXPECT_EQ(archives.size(), c.ActivityArchivesLeft) << c.Keep;
        ASSERT_FALSE(archives.empty());
        EXPECT_EQ(archives.back(), "VantroLog_20240501100000.txt") << "the new archive is kept";
        EXPECT_EQ(InFolder(archives.back()), "previous run");
        if (c.Keep == 3) {
            EXPECT_EQ(archives.front(), "VantroLog_20240131120000.txt") << "the newest are kept";
        }
        EXPECT_EQ(InFolder("VantroLog_notes.txt"), "not an archive");
        EXPECT_EQ(InFolder("VantroErrorLog_20240101120000.txt"), "other kind") << "no error log was archived";
    }
}

TEST_F(RunLogsTest, WithoutArchivingNothingIsRemoved) {
    for (int day = 1; day <= 3; ++day)
        std::ofstream(logs.LogFolder() + fmt::format("VantroLog_202401{:02}120000.txt", day)) << "old";
    std::ofstream(logs.ActivityLogPath()) << "previous run";
    // This limit would remove archives if the start pruned the folder; with archiving off no
    // archive is made, and so none is removed.
    logs.ArchiveKeep = 1;
    logs.ArchiveLog = false;
    logs.BeginRunLogs(runA);
    logs.Flush();
    EXPECT_EQ(LogFiles().size(), 5u) << "three archives and the two new logs";
}

TEST(RunLogsFolder, CreatingTheLogFolderMakesTheFoldersAboveIt) {
    const TempFolder base;
    const RunLogs logs(base / "state/Orvane/Vantro");
    // None of the three levels below base exists yet, so the call has to make them all before the
    // log folder.
    logs.CreateLogFolder();
    EXPECT_TRUE(fs::is_directory(logs.LogFolder()));
}

}  // namespace
}  // namespace vantro::sync
