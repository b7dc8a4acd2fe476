// Whole Synchronize runs on real trees: scan, compare and carry out, with the real logs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>

#include "engine/plan/comparison_planner.h"
#include "runner_fixture.h"
#include "support/listing_change.h"

namespace vantro::synctest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Fixed times make two separately built trees equal, so a case that calls BuildRichTree for both
// sides starts with no difference but the one it adds. The two lie 100,000,000 seconds apart, far
// beyond any rounding of file times.
constexpr std::time_t kOld = 1500000000;
constexpr std::time_t kNew = 1600000000;

// A tree with what a mirror must keep: modes, nanosecond times, links as links, deep and empty
// folders, names that are not UTF-8 or look like format texts.
void BuildRichTree(const testing::TempFolder& root) {
    WriteFileAt(root, "a.txt", "alpha", kOld);
    WriteFileAt(root, "bin/tool.sh", "#!/bin/sh\necho hi\n", kNew, 0755);
    WriteFileAt(root, "private/secret", "s3cr3t", kNew, 0600);
    // The length is given because the text starts with a zero byte: built from the bare literal,
    // the string would end there and the file would be empty. The count is 3 control bytes, 6
    // letters and the closing zero, 10 in all.
    WriteFileAt(root, "deep/er/and/deeper/file.dat", std::string("\0\1\2binary\0", 10), kOld);
    // The space after \xe9 ends the hex escape. That byte followed by a space is not valid UTF-8,
    // so the name survives only if it is handled as plain bytes.
    WriteFileAt(root, "caf\xe9 latin1.txt", "not utf-8 name", kNew);
    WriteFileAt(root, "100% of %s and %d.txt", "percent", kNew);
    WriteFileAt(root, "empty.txt", "", kOld);
    // 307,217 bytes is an odd size, so a copy in blocks of 2, 4 or any larger power of two has to
    // end with a partial block.
    WriteFileAt(root, "big.bin", std::string(300 * 1024 + 17, 'b'), kNew);
    MakeLink(root, "link-to-a", "a.txt");
    // Seen from "bin" the target is "nowhere" in the root, which BuildRichTree does not make.
    // Following this link fails, so it can be compared and copied only as a link.
    MakeLink(root, "bin/dangling", "../nowhere");
    root.MakeFolder("empty");
    // "nested" holds nothing but another empty folder, so no file's copy can bring either of them
    // into being.
    root.MakeFolder("nested/empty");
}

// The tests fill the source and destination trees, run the job to its end and then read back the
// destination tree, the logs and the last status text. The options set in the constructor are in
// place before a test's body, which may still change them before it starts a run.
class EndToEnd : public RunnerFixture {
protected:
    EndToEnd() {
        // The rich tree has folders without files, and the first test expects "nested/empty/" to
        // be created.
        settings.EmptyFolders = true;
        // Entries that only the destination has must go, or the stale files the tests plant there
        // would break the comparison with the source.
        settings.RemoveSlave = true;
    }
    // Meant for after a finished run: besides equal trees, neither row list may still hold a
    // marked row. It looks at the fixture's own source and destination, so tests that use other
    // folders have to compare those themselves.
    void ExpectMirror() {
        EXPECT_EQ(Snapshot(destination.Path()), Snapshot(source.Path()));
        EXPECT_EQ(sourceRows.CountMarked(), 0u);
        EXPECT_EQ(destinationRows.CountMarked(), 0u);
    }
};

TEST_F(EndToEnd, FirstSyncMakesAnExactMirrorAndTheSecondChangesNothing) {
    BuildRichTree(source);

    Synchronize();

    ExpectMirror();
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
    EXPECT_THAT(ActivityLog(), HasSubstr(destination / "bin/tool.sh" + " - created successfully\r\n"));
    EXPECT_THAT(ActivityLog(), HasSubstr(destination / "nested/empty/" + " - created successfully\r\n"));
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED")));

    // Folder times are compared here as well, because a file needlessly replaced by an identical
    // one would still change the time of the folder around it. The snapshot has to be taken before
    // the second run.
    const auto before = Snapshot(destination.Path(), FolderTimes::Compare);
    Synchronize();

    EXPECT_EQ(Snapshot(destination.Path(), FolderTimes::Compare), before);
    // The first run logged this very text, so the check also needs the activity log to show the
    // second run alone.
    EXPECT_THAT(ActivityLog(), Not(HasSubstr("created successfully")));
    EXPECT_THAT(ActivityLog(), Not(HasSubstr("removed")));
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
}

TEST_F(EndToEnd, DeletionsAndReplacementsBySizeDateAndContent) {
    // Change makes the one difference between two equal trees, and Tune sets the options needed to
    // notice or resolve it. Both are plain function pointers, so the lambdas in the table cannot
    // capture anything.
    struct Case {
        const char* Name;
        void (*Tune)(SyncSettings&);
        void (*Change)(const testing::TempFolder& source, const testing::TempFolder& destination);
    };
    const Case cases[] = {
        {"a file gone from the source goes, and its emptied folder with it", [](SyncSettings&) {},
         [](const testing::TempFolder&, const testing::TempFolder& destinationTree) {
             WriteFileAt(destinationTree, "stale/only/here.txt", "stale", kOld);
         }},
        {"another size", [](SyncSettings&) {},
         [](const testing::TempFolder&, const testing::TempFolder& destinationTree) {
             // The time stays that of the source's file, which leaves the size, 17 bytes against
             // 5, as the sign of the change.
             WriteFileAt(destinationTree, "a.txt", "alpha, but longer", kOld);
         }},
        {"same size, another date",
         [](SyncSettings& tuned) {
             tuned.CheckDate = true;
             tuned.DateMode = 0;
         },
         [](const testing::TempFolder&, const testing::TempFolder& destinationTree) {
             // Both texts are 5 bytes long, so the size says nothing. The destination's file is
             // the newer one, and the source's must replace it all the same.
             WriteFileAt(destinationTree, "a.txt", "ALPHA", kNew);
         }},
        {"same size and date, other content",
         [](SyncSettings& tuned) {
             tuned.CheckContent = true;
             tuned.CompareMethod = 1;
         },
         [](const testing::TempFolder&, const testing::TempFolder& destinationTree) {
             // Only "hi" became "HI": length, time and mode match the source, so nothing short of
             // reading the content can tell the files apart.
             WriteFileAt(destinationTree, "bin/tool.sh", "#!/bin/sh\necho HI\n", kNew, 0755);
         }},
        {"a folder where the source has a file, with delete first",
         [](SyncSettings& tuned) { tuned.CopyFirst = false; },
         [](const testing::TempFolder&, const testing::TempFolder& destinationTree) {
             // The file has to go first, since a folder cannot be made at a path that a file still
             // holds.
             std::filesystem::remove(destinationTree / "empty.txt");
             WriteFileAt(destinationTree, "empty.txt/inside.txt", "in the way", kOld);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own pair of trees, so what one case changed or left behind cannot
        // hide or cause a difference in the next.
        testing::TempFolder caseSource;
        testing::TempFolder caseDestination;
        BuildRichTree(caseSource);
        BuildRichTree(caseDestination);
        c.Change(caseSource, caseDestination);
        // Tune works on a copy, so an option set for one case does not reach the following ones.
        SyncSettings caseSettings = settings;
        c.Tune(caseSettings);
        RecordingHost caseHost;
        RecordingOwner caseOwner;
        // The row lists, plan, state and logs are the fixture's and pass from case to case, so
        // each run has to replace what the last one left in them. The runner is declared after its
        // host and owner and is therefore destroyed before them.
        JobRunner runner(
            {caseSettings, sourceRows, destinationRows, plan, state, caseHost, texts, logs, caseOwner, {}});

        ASSERT_EQ(runner.StartSynchronize({caseSource.Path(), caseDestination.Path(), {}, {}}).Outcome,
                  StartOutcome::Started);
        // The trees and the status may be read only after the run has ended.
        runner.Wait();

        EXPECT_EQ(Snapshot(caseDestination.Path()), Snapshot(caseSource.Path()));
        EXPECT_THAT(caseHost.LastStatus(), StartsWith("Synchronization done. ("));
    }
}

TEST_F(EndToEnd, AFailedCopyIsInBothLogsAndKeepsThePreviousFile) {
    BuildRichTree(source);
    BuildRichTree(destination);
    WriteFileAt(source, "a.txt", "alpha, changed", kNew);
    // The source file vanishes between the comparison and the copy.
    steps.Compare = [this](JobContext& job, const Roots& roots, std::optional<ScanReport> scan, PairPlan& made) {
        // The real comparison goes first, so the plan already has "a.txt" down for copying when
        // its source is unlinked. In the other order the file would just count as gone from the
        // source, and no copy would fail.
        CheckFolders(job, roots, std::move(scan), made);
        ::unlink((source / "a.txt").c_str());
    };

    Synchronize();

    // The old text proves that the existing file is not given up before its replacement has been
    // read.
    EXPECT_EQ(Contents(destination / "a.txt"), "alpha");
    EXPECT_THAT(ErrorLog(), HasSubstr(destination / "a.txt" +
                                      " - FAILED to create: No such file or directory (reading the source: lstat '" +
                                      source / "a.txt" + "')\r\n"));
    EXPECT_THAT(ActivityLog(), HasSubstr(destination / "a.txt" +
                                         " - FAILED to create: No such file or directory (reading the source: lstat '" +
                                         source / "a.txt" + "')\r\n"));
    // The two trees differ in "a.txt" alone, hence exactly one entry not copied and none left
    // undeleted.
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 1, not deleted: 0 ("));
}

// An entry listed as a file and a folder when looked at, on either side: said, counted as failed, and
// nothing of it copied or deleted.
TEST_F(EndToEnd, AnEntryWhoseKindChangesDuringTheScanFailsTheRun) {
    struct Case {
        const char* Name;
        bool InSource;
        const char* End;
    };
    const Case cases[] = {
        {"in the source", true, "Synchronisierung failed!! Not copied: 1, not deleted: 0 ("},
        {"in the destination", false, "Synchronisierung failed!! Not copied: 0, not deleted: 1 ("},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const testing::TempFolder& changing = test.InSource ? source : destination;
        // Both cases share the fixture's folders, and the first leaves "entry" behind as a folder
        // in the source. Without clearing both sides, the second case would not start with "entry"
        // in the destination alone. Removing a path that does not exist is no error.
        std::filesystem::remove_all(source / "entry");
        std::filesystem::remove_all(destination / "entry");
        WriteFileAt(source, "a.txt", "a", kOld);
        WriteFileAt(changing, "entry", "a file when listed", kOld);
        // The swap comes once the folder has been listed, so the scan has noted a file where it
        // then finds a folder. The object lives to the end of the loop's pass and so covers the
        // whole run.
        const testing::ChangeAfterListing change(changing.Path(), [&changing] {
            std::filesystem::remove(changing / "entry");
            WriteFileAt(changing, "entry/inside.txt", "inside", kOld);
        });

        Synchronize();

        EXPECT_THAT(ErrorLog(), HasSubstr("Not scanned, changed while it was read: " + (changing / "entry") +
                                          " was listed as a file and is a folder"));
        // The side decides the count: an entry in the source could not be copied, one in the
        // destination could not be deleted.
        EXPECT_THAT(host.LastStatus(), StartsWith(test.End));
        EXPECT_EQ(Contents(destination / "a.txt"), "a");
        EXPECT_EQ(Contents(changing / "entry/inside.txt"), "inside");
        // The other side never had "entry", so finding it there would mean that a part of it was
        // copied.
        EXPECT_FALSE(PathExists((test.InSource ? destination : source) / "entry"));
    }
}

// A source folder gone between its parent's listing and its own open is a warning: the run ends done,
// keeps what the destination holds there, and the next run, which never sees the folder, mirrors its
// absence. A folder that became a file by then is copied as that file.
TEST_F(EndToEnd, AFolderThatVanishesDuringTheScanIsAWarningAndKeepsItsCopyForThisRun) {
    WriteFileAt(source, "a.txt", "a", kOld);
    WriteFileAt(source, "away/photo.jpg", "photo", kOld);
    WriteFileAt(source, "entry/inside.txt", "inside", kOld);
    WriteFileAt(destination, "away/photo.jpg", "photo", kOld);
    // The source never had this file, so it shows that everything under the vanished folder is
    // kept, not just the files that were once mirrored.
    WriteFileAt(destination, "away/deeper/older.jpg", "older", kOld);
    WriteFileAt(destination, "stale.txt", "stale", kOld);
    {
        // The inner block ends the hook before the second run, which has to scan a source that no
        // longer changes.
        const testing::ChangeAfterListing change(source.Path(), [this] {
            std::filesystem::remove_all(source / "away");
            std::filesystem::remove_all(source / "entry");
            WriteFileAt(source, "entry", "a file now", kOld);
        });

        Synchronize();
    }

    EXPECT_THAT(ErrorLog(),
                HasSubstr(source / "away" + " - WARNING, vanished during the scan: No such file or directory; what the "
                                            "destination holds there is kept in this run"));
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("Not scanned")));
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
    EXPECT_EQ(Contents(destination / "away/photo.jpg"), "photo");
    EXPECT_EQ(Contents(destination / "away/deeper/older.jpg"), "older");
    EXPECT_FALSE(PathExists(destination / "stale.txt")) << "the rest of the mirror is made as ever";
    EXPECT_EQ(Contents(destination / "entry"), "a file now");

    Synchronize();

    EXPECT_FALSE(PathExists(destination / "away"));
    ExpectMirror();
}

TEST_F(EndToEnd, FolderListsAreMirroredPairByPairWithOneMessageAtTheEnd) {
    settings.ShowReport = true;
    FolderSelection selection;
    for (int pair = 0; pair < 3; ++pair) {
        const std::string from = storage.MakeFolder("source" + std::to_string(pair));
        const std::string to = storage.MakeFolder("destination" + std::to_string(pair));
        // The file holds its pair's number, so a source mirrored into another pair's destination
        // shows as the wrong digit.
        WriteFileAt(storage, "source" + std::to_string(pair) + "/file.txt", std::to_string(pair), kNew);
        selection.SourceList.push_back(from);
        selection.DestinationList.push_back(to);
    }

    ASSERT_EQ(Runner().StartSynchronize(selection).Outcome, StartOutcome::Started);
    Runner().Wait();

    for (int pair = 0; pair < 3; ++pair) {
        EXPECT_EQ(Contents(storage / ("destination" + std::to_string(pair) + "/file.txt")), std::to_string(pair));
    }
    // Three pairs were run with the report on, yet there is one message: the report belongs to the
    // whole run, not to a pair.
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_THAT(host.Messages()[0].Text, StartsWith("Synchronization done. ("));
}

// A run nobody watches must not wipe a backup because its source drive is not mounted; a run someone
// watches is theirs to judge. A source of folders alone counts as empty.
TEST_F(EndToEnd, AnUnattendedRunRefusesAnEmptySourceAWatchedOneGoesAhead) {
    for (const bool unattended : {true, false}) {
        source.MakeFolder("empty/deeper");
        WriteFileAt(destination, "backup/photo.jpg", "precious", kOld);
        state.AutoExecRun.store(unattended);
        // The owner is shared by both passes and its count only makes sense as a difference: one
        // more close for the unattended run, none for the watched one.
        const int closedBefore = owner.Closed.load();

        Synchronize();

        // The refusal comes in the first pass, so the second also shows that a new run clears the
        // flag.
        EXPECT_EQ(state.GuardRefused.load(), unattended);
        EXPECT_EQ(PathExists(destination / "backup/photo.jpg"), unattended);
        EXPECT_EQ(owner.Closed.load() - closedBefore, unattended ? 1 : 0) << "an unattended run closes the program";
        if (unattended) {
            // The destination holds the folder "backup" and the photo in it, but the text speaks
            // of 1 entry.
            EXPECT_THAT(ErrorLog(), HasSubstr("refused: the source folder '" + source.Path() +
                                              "' holds nothing to mirror, so the sync would delete 1 entry from '" +
                                              destination.Path() + "'. Is a drive not mounted? Nothing was changed."));
            EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 1, not deleted: 1 ("));
        } else {
            EXPECT_THAT(ErrorLog(), Not(HasSubstr("refused")));
            EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
        }
    }
}

// A source whose files the filters leave out holds files all the same: no drive is missing, and the
// filtered mirror goes ahead, deleting the destination's file that the filter takes in.
TEST_F(EndToEnd, AnUnattendedRunMirrorsASourceWhoseFilesTheFiltersLeaveOut) {
    struct Case {
        const char* Name;
        void (*Tune)(SyncSettings&);
        const char* SourceFile;
    };
    // Each filter shuts out the source's file but takes in "backup/photo.jpg": the name "photo"
    // matches it, ".jpg" is its extension, it is not hidden and "*.txt" does not cover it. That is
    // why its deletion is expected.
    const Case cases[] = {
        {"name", [](SyncSettings& s) { s.Name = "photo"; }, "docs/notes.txt"},
        {"extension", [](SyncSettings& s) { s.Extension = ".jpg"; }, "notes.txt"},
        {"hidden", [](SyncSettings& s) { s.SkipHidden = true; }, ".notes.txt"},
        {"exclude", [](SyncSettings& s) { s.ExcludePatterns = {"*.txt"}; }, "deep/er/notes.txt"},
    };
    state.AutoExecRun.store(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const SyncSettings before = settings;
        c.Tune(settings);
        WriteFileAt(source, c.SourceFile, "kept out", kOld);
        WriteFileAt(destination, "backup/photo.jpg", "gone from the source", kOld);

        Synchronize();

        EXPECT_FALSE(state.GuardRefused.load());
        EXPECT_THAT(ErrorLog(), Not(HasSubstr("holds nothing to mirror")));
        EXPECT_FALSE(PathExists(destination / "backup/photo.jpg"));
        EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));
        // The options go back and the source file is removed, so that filters do not pile up and
        // each case rests on its own left-out file. Folders made for it, such as "docs", stay
        // behind empty.
        settings = before;
        std::filesystem::remove_all(source / c.SourceFile);
    }
}

TEST_F(EndToEnd, AnUnattendedRefusalOfALaterPairNamesThePairsCarriedOut) {
    state.AutoExecRun.store(true);
    FolderSelection selection;
    const std::string firstSource = storage.MakeFolder("s1");
    const std::string firstDestination = storage.MakeFolder("d1");
    WriteFileAt(storage, "s1/file.txt", "1", kNew);
    // The empty source stands between two pairs that could be mirrored, which shows both what is
    // done before a refusal and what is not done after it.
    const std::string emptySource = storage.MakeFolder("s2");
    const std::string keptDestination = storage.MakeFolder("d2");
    WriteFileAt(storage, "d2/kept.txt", "keep", kNew);
    const std::string lastSource = storage.MakeFolder("s3");
    const std::string lastDestination = storage.MakeFolder("d3");
    WriteFileAt(storage, "s3/file.txt", "3", kNew);
    // The lists are matched by position: s1 goes to d1, s2 to d2 and s3 to d3.
    selection.SourceList = {firstSource, emptySource, lastSource};
    selection.DestinationList = {firstDestination, keptDestination, lastDestination};

    ASSERT_EQ(Runner().StartSynchronize(selection).Outcome, StartOutcome::Started);
    Runner().Wait();
    // The runner is started directly here, and the log is read below, so its lines are flushed
    // once the run has ended.
    logs.Flush();

    EXPECT_EQ(Contents(firstDestination + "file.txt"), "1");
    EXPECT_TRUE(PathExists(keptDestination + "kept.txt"));
    EXPECT_FALSE(PathExists(lastDestination + "file.txt")) << "the pairs after a refused one are not run";
    EXPECT_THAT(ErrorLog(), HasSubstr("Carried out before it: '" + firstSource + "' -> '" + firstDestination +
                                      "'; this pair and those after it were left unchanged."));
    // With one pair carried out, the closing words used when the only pair is refused would be
    // untrue.
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("Nothing was changed")));
    EXPECT_TRUE(state.GuardRefused.load());
}

TEST_F(EndToEnd, GivesTheSameTreeAsRsyncArchiveWithDelete) {
    if (std::system("command -v rsync > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsync is not installed";
    testing::TempFolder rsyncDestination;
    BuildRichTree(source);
    // Both destinations start with the same leftovers, an outdated file, a stale file and a stale
    // folder chain, so different results can only come from the two programs.
    for (const testing::TempFolder* target : {&destination, &rsyncDestination}) {
        WriteFileAt(*target, "a.txt", "an older alpha", kOld);
        WriteFileAt(*target, "gone/with/the/wind.txt", "stale", kOld);
        WriteFileAt(*target, "stale.txt", "stale", kOld);
    }
    // For rsync, a source path ending in "/" means the folder's contents, and one without it the
    // folder itself, which would then appear one level down in the destination. The single quotes
    // hold only while the paths contain none themselves.
    const std::string command = "rsync -a --delete '" + source.Path() + "' '" + rsyncDestination.Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Synchronize();

    // The measure here is the tree rsync made, a result reached without any of the program's own
    // scan, comparison or copy code.
    EXPECT_EQ(Snapshot(destination.Path()), Snapshot(rsyncDestination.Path()));
}

}  // namespace
}  // namespace vantro::synctest
