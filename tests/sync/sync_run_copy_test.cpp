// Carrying out the copy half of a plan on real trees, and what the run tells about it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>

#include "fs/tree_access.h"
#include "plan_fixture.h"
#include "sync/file_operations.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Runs plans with marked source rows on temporary trees and compares what ends up on disk, in both
// row lists, in the counters, in the logs and in the host's status lines and message boxes. A test
// writes files, marks rows in the order it wants them handled, calls Execute and reads those
// results back. Tests that need their own host, trees or pair position build a JobContext and call
// ExecutePlan themselves, after clearing StopFlag. Rows, counters, settings and hooks outlive a
// single run, so loops over several cases reset what the next run would otherwise inherit.
class CopyPhase : public PlanFixture {};

TEST_F(CopyPhase, AddsNewFilesLogsThemAndCountsAFailureOnlyInBothLogs) {
    WriteFileAt(source, "docs/a.txt", std::string(1200, 'a'), kNew);
    destination.WriteFile("b.txt", "keep");  // its source vanished after the comparison
    // Marking order fixes the row numbers used below: docs/a.txt becomes row 0 and b.txt row 1.
    MarkSource("docs/a.txt");
    MarkSource("b.txt");

    Execute();

    const std::string date = LocalDateText(destination / "docs/a.txt", 0);
    EXPECT_THAT(ActivityLines(),
                ElementsAre("\r\nResult of folder syncronization\r\n------------------------------------------\r\n",
                            "docs/a.txt\t1200\t" + date, destination / "docs/a.txt" + " - created successfully",
                            destination / "b.txt" +
                                " - FAILED to create: No such file or directory (reading the source: lstat '" +
                                source / "b.txt" + "')"));
    EXPECT_THAT(ErrorLines(),
                ElementsAre(destination / "b.txt" +
                            " - FAILED to create: No such file or directory (reading the source: lstat '" +
                            source / "b.txt" + "')"));
    EXPECT_EQ(Contents(destination / "docs/a.txt"), std::string(1200, 'a'));
    EXPECT_EQ(Contents(destination / "b.txt"), "keep");

    // Success clears the mark of a source row. A failed row keeps it, so the list still shows what
    // remains to be copied.
    EXPECT_FALSE(sourceRows.IsMarked(0));
    EXPECT_TRUE(sourceRows.IsMarked(1));
    // The copied file gets a destination row, unmarked because a mark there means delete. The
    // failed row adds none, hence a count of 1.
    ASSERT_EQ(destinationRows.Count(), 1u);
    EXPECT_EQ(destinationRows.GetRow(0).RelativePath, "docs/a.txt");
    EXPECT_EQ(destinationRows.GetRow(0).SizeText(), "1200");
    EXPECT_EQ(destinationRows.GetRow(0).DateText(), date);
    EXPECT_FALSE(destinationRows.IsMarked(0));
    EXPECT_EQ(state.NotCopiedCount.load(), 1);
    EXPECT_EQ(state.NotDeletedCount.load(), 0);
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 1, not deleted: 0 ("));
}

TEST_F(CopyPhase, ReplacesAnExistingFileWithContentModeAndTimesWithoutAddingARow) {
    WriteFileAt(source, "a.txt", "new content", kNew, 0750);
    // The old file differs in content, in mode (0600 against 0750) and in time, so anything left
    // over from it can show in the comparison.
    WriteFileAt(destination, "a.txt", "old", kOld, 0600);
    MarkSource("a.txt");

    Execute();

    const auto mirrored = Snapshot(destination.Path());
    EXPECT_EQ(mirrored.at("a.txt"), Snapshot(source.Path()).at("a.txt"));
    // The list was never told about the file on disk. A count of 0 therefore shows that a row is
    // added for a path that was new on disk, and not merely for one absent from the list.
    EXPECT_EQ(destinationRows.Count(), 0u);
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
}

TEST_F(CopyPhase, OwnBufferedCopyGivesTheSameContentAndTimes) {
    settings.CopyNoWindows = true;
    // 100003 bytes in steps of 7 make 14286 full blocks and one last block of a single byte, so a
    // loop that drops a partial block at the end would lose the final d.
    settings.CopyBuffer = 7;  // many short reads
    WriteFileAt(source, "deep/er/a.bin", std::string(100000, 'x') + "end", kNew);
    MarkSource("deep/er/a.bin");

    Execute();

    EXPECT_EQ(Contents(destination / "deep/er/a.bin"), std::string(100000, 'x') + "end");
    struct stat copied {};
    ASSERT_EQ(::lstat((destination / "deep/er/a.bin").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_mtim.tv_sec, kNew);
}

TEST_F(CopyPhase, CreatesFolderRowsAsFolderRowsAndPutsOneInTheFilesPlace) {
    MarkSource("empty/deeper/", true);
    MarkSource("taken/", true);
    // Copying comes before deleting in this run, so the file is still in the way when the row
    // taken/ is carried out, and the copy phase itself has to clear it.
    destination.WriteFile("taken", "a file, not a folder");
    destinationRows.AppendRow("taken", "20", "2020-01-01 00:00:00");
    destinationRows.SetMarked(0, true);  // the plan deletes the file the folder replaces

    Execute();

    EXPECT_TRUE(FolderExists(destination / "empty/deeper/"));
    EXPECT_TRUE(FolderExists(destination / "taken/"));
    std::vector<std::string> rows;
    for (const FileEntry& row : destinationRows.Rows()) rows.push_back(row.RelativePath);
    // The row of the replaced file is gone, and the folder empty/, made only on the way to
    // empty/deeper/, gets no row of its own.
    EXPECT_THAT(rows, ElementsAre("empty/deeper/", "taken/"));
    const FileEntry created = destinationRows.GetRow(0);
    EXPECT_TRUE(created.IsFolder());
    EXPECT_EQ(created.SizeText(), "0");
    EXPECT_THAT(ErrorLines(), IsEmpty());
    EXPECT_EQ(state.NotCopiedCount.load(), 0);
    EXPECT_FALSE(sourceRows.IsMarked(1));
}

TEST_F(CopyPhase, CopiesALinkAsALink) {
    MakeLink(source, "link", "../somewhere/else");
    MarkSource("link");

    Execute();

    EXPECT_EQ(Snapshot(destination.Path()).at("link").Data, "../somewhere/else");
    EXPECT_EQ(Snapshot(destination.Path()).at("link").Kind, 'l');
}

TEST_F(CopyPhase, StatusLineNamesPhaseProgressAndPathWithItsTrailingBlank) {
    source.WriteFile("a.txt", "a");
    // The percent sign checks that a path is put into the status line as plain text and never read
    // as a format of its own.
    source.WriteFile("100%s.txt", "b");
    MarkSource("a.txt");
    // An unmarked row between the two is skipped and not counted, so the totals read 2 and not 3.
    sourceRows.AppendRow("unmarked.txt", "1", "2020-01-01 00:00:00");
    MarkSource("100%s.txt");

    Execute();

    EXPECT_THAT(host.Statuses(), ElementsAre("Copying files from source folder [1/2]: a.txt ",
                                             "Copying files from source folder [2/2]: 100%s.txt ",
                                             StartsWith("Synchronization done. (")));
    // The delete phase sets its prefix even with nothing to delete, though it then shows no line
    // of its own.
    EXPECT_EQ(state.StatusPrefix(), "Deleting files from destination folder");
}

TEST_F(CopyPhase, EndMessageBoxOnlyForTheLastPairWithShowReport) {
    struct Case {
        bool ShowReport;
        PairPosition Position;
        bool Fails;
        std::vector<MessageIcon> Expected;
    };
    const Case cases[] = {
        {true, PairPosition::Last, false, {MessageIcon::Information}},
        {true, PairPosition::Last, true, {MessageIcon::Error}},
        {true, PairPosition::NotLast, true, {}},
        {false, PairPosition::Last, true, {}},
    };
    for (const Case& c : cases) {
        RecordingHost caseHost;
        settings.ShowReport = c.ShowReport;
        // The counter decides between the done and the failure text, so the failure of one case
        // must not reach the next.
        state.NotCopiedCount.store(0);
        sourceRows.Clear();
        if (c.Fails) MarkSource("missing.txt");
        state.StopFlag.store(false);
        JobContext job = Job(caseHost, texts, log);
        ExecutePlan(job, {source.Path(), destination.Path()}, plan, c.Position);

        std::vector<MessageIcon> icons;
        for (const auto& message : caseHost.Messages()) {
            icons.push_back(message.Icon);
            EXPECT_EQ(message.Text, caseHost.LastStatus());
        }
        EXPECT_EQ(icons, c.Expected) << c.ShowReport << " " << c.Fails;
    }
}

TEST_F(CopyPhase, ABadTranslationFallsBackToEnglish) {
    // The English text takes numbers where this one has %s, so the placeholders do not match and
    // the translation is passed over.
    texts.Set("FrmMain.m_acMSynchronizationFailed", "%s kaputt %s");
    texts.Set("FrmMain.m_acMSynchronizationDone", "%d%d%d fertig");
    MarkSource("missing.txt");

    Execute();

    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 1, not deleted: 0 ("));
}

// Copies overlap on several threads; what the run reports must still follow the catalogue's order.
TEST_F(CopyPhase, ManyRowsAreReportedInTheirOrderWithFailuresInPlace) {
    constexpr int kRows = 300;
    std::vector<std::string> expected{
        "\r\nResult of folder syncronization\r\n------------------------------------------\r\n"};
    std::vector<std::string> expectedErrors;
    for (int index = 0; index < kRows; ++index) {
        // Ten rows share each folder, so copies running at once meet in folders that one of them
        // has just made. Row 10, for example, is f001/n010.txt.
        const std::string name = fmt::format("f{:03}/n{:03}.txt", index / 10, index);
        // Every seventh file vanished from the source after the comparison.
        if (index % 7 != 3) {
            source.WriteFile(name, std::string(static_cast<std::size_t>(index), 'x'));
        }
        MarkSource(name);
        if (index % 7 == 3) {
            expected.push_back(destination / name +
                               " - FAILED to create: No such file or directory (reading the source: lstat '" +
                               source / name + "')");
            expectedErrors.push_back(expected.back());
            continue;
        }
        expected.push_back(fmt::format("{}\t{}\t{}", name, index, LocalDateText(source / name, 0)));
        expected.push_back(destination / name + " - created successfully");
    }

    Execute();

    EXPECT_EQ(ActivityLines(), expected);
    EXPECT_EQ(ErrorLines(), expectedErrors);
    std::vector<std::string> statuses;
    for (const std::string& status : host.Statuses()) {
        if (status.starts_with("Copying")) statuses.push_back(status);
    }
    ASSERT_EQ(statuses.size(), static_cast<std::size_t>(kRows));
    EXPECT_THAT(statuses.back(), HasSubstr(fmt::format("[{}/{}]: f029/n299.txt ", kRows, kRows)));
    // Destination rows are counted apart from source rows because failures add none: row 3 fails,
    // so source row 4 is found in destination row 3.
    std::size_t added = 0;
    for (int index = 0; index < kRows; ++index) {
        EXPECT_EQ(sourceRows.IsMarked(static_cast<std::size_t>(index)), index % 7 == 3) << index;
        if (index % 7 != 3) {
            ASSERT_LT(added, destinationRows.Count());
            EXPECT_EQ(destinationRows.GetRow(added++).RelativePath,
                      fmt::format("f{:03}/n{:03}.txt", index / 10, index));
        }
    }
    EXPECT_EQ(added, destinationRows.Count());
    // 300 / 7 gives 42 full groups with one failure each. The 6 rows left over reach past position
    // 3, so row 297 fails too and the count is 43.
    EXPECT_EQ(state.NotCopiedCount.load(), kRows / 7 + (kRows % 7 > 3 ? 1 : 0));
}

TEST_F(CopyPhase, StopEndsThePhaseAtTheNextRowAndSaysInterrupted) {
    source.WriteFile("a.txt", "a");
    source.WriteFile("b.txt", "b");
    MarkSource("a.txt");
    MarkSource("b.txt");
    MarkDestination("old.txt");
    destination.WriteFile("old.txt", "old");
    settings.ShowReport = true;
    // The first status line, shown for a.txt, triggers the stop. The checks leave open whether
    // a.txt itself is still copied and demand only that b.txt does not appear.
    host.SetOnCall(testing::HostCallKind::SetStatus, [this](const std::string&) { state.RequestStop(); });

    Execute();

    EXPECT_FALSE(PathExists(destination / "b.txt"));
    EXPECT_TRUE(sourceRows.IsMarked(1));
    EXPECT_TRUE(PathExists(destination / "old.txt"));  // the delete phase never started
    EXPECT_TRUE(destinationRows.IsMarked(0));
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization interrupted. ("));
    // ShowReport is on, so the empty list shows that an interrupted run opens no box.
    EXPECT_TRUE(host.Messages().empty());
}

// Copies below a file that gives way to their folder run side by side: one of them takes the file
// away, and none may take away the folder made in its place, nor anything copied into it, whether the
// file goes to the trash or not.
TEST(CopyPhaseBesideOthers, RowsBelowAFileInTheirWayTakeAwayOnlyTheFile) {
    constexpr int kRows = 48;
    for (const bool recycle : {false, true}) {
        // The outcome depends on how the threads happen to meet, so one round alone would prove
        // little.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(fmt::format("recycle {} round {}", recycle, round));
            testing::IsolatedHome home;
            testing::RunWorld world;
            world.settings.Recycle = recycle;
            for (int index = 0; index < kRows; ++index) {
                const std::string name = fmt::format("p/s{}/f{:02}", index % 3, index);
                world.source.WriteFile(name, name);
                world.sourceRows.SetMarked(world.sourceRows.AppendRow(name, "1", "2020-01-01 00:00:00"), true);
            }
            world.destination.WriteFile("p", "a file where the source has a folder");
            world.destinationRows.SetMarked(world.destinationRows.AppendRow("p", "1", "2020-01-01 00:00:00"), true);

            world.state.StopFlag.store(false);
            JobContext job = world.Job();
            ExecutePlan(job, {world.source.Path(), world.destination.Path()}, world.plan, PairPosition::Last);

            EXPECT_THAT(world.log.Entries(LogTarget::Error), IsEmpty());
            EXPECT_EQ(world.state.NotCopiedCount.load(), 0);
            for (int index = 0; index < kRows; ++index) {
                const std::string name = fmt::format("p/s{}/f{:02}", index % 3, index);
                EXPECT_EQ(Contents(world.destination / name), name);
            }
            const std::string trashed = home.Home() + "/.local/share/Trash/files";
            if (recycle) {
                EXPECT_EQ(Contents(trashed + "/p"), "a file where the source has a folder");
                // A second entry under p.2 would mean that something called p was taken away
                // twice, the second time the new folder.
                EXPECT_FALSE(PathExists(trashed + "/p.2"));
            }
        }
    }
}

// Uses lstat so that a link is judged itself, and keeps the set-id and sticky bits: 042750 gives
// 02750. On failure the result has all bits set, which no masked mode can equal, so a missing path
// fails the comparison.
mode_t BitsOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : ~mode_t{0};
}

TEST_F(CopyPhase, CreatedFoldersTakeTheBitsOfTheirSourceFoldersWhateverTheUmask) {
    struct Folder {
        const char* Path;
        mode_t Bits;
        mode_t Expected;
    };
    // Reached only as the way to a file row, or as folder rows of their own. We keep read, write
    // and search on what we create while the run fills it, so a read-only source folder still takes
    // the copies, and gets its own bits in the final folder pass.
    const Folder folders[] = {
        {"private/", 0700, 0700}, {"private/keys/", 0700, 0700}, {"shared/", 0755, 0755},   {"team/", 02750, 02750},
        {"solo/", 0700, 0700},    {"solo/open/", 0777, 0777},    {"readonly/", 0555, 0555},
    };
    // A mask of 077 would cut 0755 down to 0700, and 022 would cut 0777 to 0755, so the bits have
    // to be set by the run and not left to folder creation.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        // Each mask gets a tree of its own, m0/, m22/ and m77/, since folders kept from an earlier
        // mask would not be created again.
        const std::string top = fmt::format("m{:o}/", mask);
        source.MakeFolder(top);
        ASSERT_EQ(::chmod((source / top).c_str(), 0751), 0);
        for (const Folder& folder : folders) source.MakeFolder(top + folder.Path);
        WriteFileAt(source, top + "private/keys/id", "key", kNew, 0600);
        WriteFileAt(source, top + "shared/notes.txt", "n", kNew, 0644);
        WriteFileAt(source, top + "team/plan.txt", "p", kNew, 0640);
        WriteFileAt(source, top + "readonly/fixed.txt", "f", kNew, 0444);
        // Bits last: the files above went in while the folders were still writable.
        for (const Folder& folder : folders) ASSERT_EQ(::chmod((source / (top + folder.Path)).c_str(), folder.Bits), 0);
        sourceRows.Clear();
        for (const char* file : {"private/keys/id", "shared/notes.txt", "team/plan.txt", "readonly/fixed.txt"})
            MarkSource(top + file);
        MarkSource(top + "solo/open/", true);

        // The mask holds for the whole process, so it is set for the run alone and put back before
        // the checks.
        const mode_t previous = ::umask(mask);
        Execute();
        ::umask(previous);

        EXPECT_EQ(state.NotCopiedCount.load(), 0);
        EXPECT_EQ(BitsOf(destination / top), 0751u);
        for (const Folder& folder : folders)
            EXPECT_EQ(BitsOf(destination / (top + folder.Path)), folder.Expected)
                << std::oct << folder.Path << " from " << folder.Bits;
        EXPECT_EQ(BitsOf(destination / (top + "private/keys/id")), 0600u);
        EXPECT_EQ(Contents(destination / (top + "readonly/fixed.txt")), "f");
        // Without write permission a folder does not let its entries be removed, so the source
        // folders are opened up again for the cleanup.
        for (const Folder& folder : folders) ::chmod((source / (top + folder.Path)).c_str(), 0700);
    }
}

// Counts the flushes of a run and checks that each file flush comes before its copy replaces anything.
// Atomic, since the copy workers flush their files on their own threads.
struct FlushCount {
    // Static, because the hook is a bare function that is handed a scope and no object.
    static inline std::atomic<int> Files = 0;
    static inline std::atomic<int> FileSystems = 0;
    static inline std::atomic<bool> FileFlushedAfterItsRename = false;
    static inline std::string Destination;

    static void Count(fs::FlushScope scope) {
        // The flush of the whole file system comes after the renames, when neither file is old any
        // more, so it must return before the check below.
        if (scope == fs::FlushScope::FileSystem) {
            ++FileSystems;
            return;
        }
        ++Files;
        // The file being flushed has not replaced its old version yet, so one of them is still old.
        if (Contents(Destination + "b.txt") != "old" && Contents(Destination + "c.txt") != "old")
            FileFlushedAfterItsRename = true;
    }
};

TEST_F(CopyPhase, FlushesTheDestinationOnceAndWithFsyncEachReplacingCopyBeforeItsRename) {
    struct Case {
        Durability Flush;
        bool OwnCopy;
        int Files;
        int FileSystems;
    };
    // Only b.txt and c.txt replace something, hence 2 file flushes; a.txt is new and gets none of
    // its own.
    const Case cases[] = {
        {Durability::FlushAtEnd, false, 0, 1},
        {Durability::FlushAtEnd, true, 0, 1},
        {Durability::NoFlush, false, 0, 0},
        {Durability::NoFlush, true, 0, 0},
        {Durability::FlushEachReplacement, false, 2, 1},
        {Durability::FlushEachReplacement, true, 2, 1},
    };
    FlushCount::Destination = destination.Path();
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Flush) * 2 + (test.OwnCopy ? 1 : 0));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            source.WriteFile(name, std::string("new ") + name);
            // a.txt has to be absent again in each case to count as new. The result is ignored
            // since the first case finds nothing to unlink.
            static_cast<void>(::unlink((destination / name).c_str()));
        }
        destination.WriteFile("b.txt", "old");
        destination.WriteFile("c.txt", "old");
        sourceRows.Clear();
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) MarkSource(name);
        settings.Flush = test.Flush;
        settings.CopyNoWindows = test.OwnCopy;
        FlushCount::Files = 0;
        FlushCount::FileSystems = 0;
        FlushCount::FileFlushedAfterItsRename = false;

        fs::SetFlushHook(&FlushCount::Count);
        Execute();
        fs::SetFlushHook(nullptr);

        EXPECT_EQ(FlushCount::Files.load(), test.Files);
        EXPECT_EQ(FlushCount::FileSystems.load(), test.FileSystems);
        EXPECT_FALSE(FlushCount::FileFlushedAfterItsRename.load());
        EXPECT_EQ(Contents(destination / "c.txt"), "new c.txt");
        EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
    }
}

}  // namespace
}  // namespace vantro::synctest
