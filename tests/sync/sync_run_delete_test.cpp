// Carrying out the delete half of a plan, the pruning of emptied folders and the order of the phases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "plan_fixture.h"
#include "sync/file_operations.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs plans with marked destination rows and checks which files, folders and rows are gone
// afterwards and which stay. Files are put in the destination, their rows are marked, and Execute
// or ExecutePlan then removes them, or moves files to the trash when Recycle is set, and takes
// away folders that this leaves empty. A failed row keeps its mark and is counted and logged. The
// trash is found through the environment, so recycling tests set up an isolated home before the
// run.
class DeletePhase : public PlanFixture {};

TEST_F(DeletePhase, RemovesMarkedFilesAndTheirRowsAndKeepsTheRest) {
    destination.WriteFile("gone.txt", "x");
    destination.WriteFile("kept.txt", "y");
    destination.WriteFile("also gone.txt", "z");
    MarkDestination("gone.txt");
    // This row is appended without a mark and lies between two marked ones, so removing the first
    // row must not shift the work onto it.
    destinationRows.AppendRow("kept.txt", "1", "2020-01-01 00:00:00");
    MarkDestination("also gone.txt");

    Execute();

    EXPECT_FALSE(PathExists(destination / "gone.txt"));
    EXPECT_FALSE(PathExists(destination / "also gone.txt"));
    EXPECT_EQ(Contents(destination / "kept.txt"), "y");
    ASSERT_EQ(destinationRows.Count(), 1u);
    EXPECT_EQ(destinationRows.GetRow(0).RelativePath, "kept.txt");
    // The heading comes from the copy phase, which writes it even with no row to copy.
    EXPECT_THAT(ActivityLines(), ElementsAre(HasSubstr("Result of folder syncronization"),
                                             destination / "gone.txt" + " - sucessfully removed",
                                             destination / "also gone.txt" + " - sucessfully removed"));
    EXPECT_THAT(host.Statuses(), ElementsAre("Deleting files from destination folder [1/2]: gone.txt ",
                                             "Deleting files from destination folder [2/2]: also gone.txt ",
                                             StartsWith("Synchronization done. (")));
}

TEST_F(DeletePhase, PrunesEmptiedFoldersBelowTheRootButNeverTheRootItself) {
    destination.WriteFile("sub/a.txt", "a");
    destination.WriteFile("sub/deeper/b.txt", "b");
    destination.WriteFile("other/c.txt", "c");
    // This folder keeps other/ from becoming empty, so other/ survives the loss of c.txt.
    destination.MakeFolder("other/empty-but-not-on-the-way");
    MarkDestination("sub/deeper/b.txt");
    MarkDestination("sub/a.txt");
    MarkDestination("other/c.txt");

    Execute();

    EXPECT_FALSE(PathExists(destination / "sub"));
    // Only the chain above a deleted entry is pruned; the empty folder beside it stays.
    EXPECT_TRUE(FolderExists(destination / "other/empty-but-not-on-the-way/"));
    EXPECT_TRUE(FolderExists(destination.Path()));
}

TEST_F(DeletePhase, DeletingEverythingLeavesTheEmptyDestinationRoot) {
    testing::TempFolder parent;
    // The root sits two levels down so that pruning which climbs too far can be seen: backup/
    // would be empty as soon as the root was gone.
    const std::string root = parent.MakeFolder("backup/destination");
    WriteFileAt(parent, "backup/destination/only/file.txt", "x", kOld);
    MarkDestination("only/file.txt");
    state.StopFlag.store(false);
    JobContext job = Job();

    ExecutePlan(job, {source.Path(), root}, plan, PairPosition::Last);

    EXPECT_FALSE(PathExists(root + "only"));
    EXPECT_TRUE(FolderExists(root));
    EXPECT_TRUE(FolderExists(parent / "backup/"));
    EXPECT_EQ(destinationRows.Count(), 0u);
}

TEST_F(DeletePhase, AFolderRowIsRemovedOnlyWhenEmpty) {
    destination.MakeFolder("empty");
    // The file has no row of its own. Removing a folder row does not reach into the folder, so
    // full/ fails and its content stays.
    destination.WriteFile("full/file.txt", "x");
    MarkDestination("empty/", true);
    MarkDestination("full/", true);

    Execute();

    EXPECT_FALSE(PathExists(destination / "empty"));
    EXPECT_EQ(Contents(destination / "full/file.txt"), "x");
    ASSERT_EQ(destinationRows.Count(), 1u);
    // With the row of empty/ gone, full/ has moved up to row 0; it keeps its mark because it was
    // not removed.
    EXPECT_TRUE(destinationRows.IsMarked(0));
    EXPECT_THAT(ErrorLines(), ElementsAre(destination / "full/" + " - FAILED to remove: Directory not empty"));
    EXPECT_EQ(state.NotDeletedCount.load(), 1);
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 0, not deleted: 1 ("));
}

TEST_F(DeletePhase, WriteProtectedFilesAreRemovedOnlyWhenProtectionIsIgnored) {
    // Unlinking needs write permission on the folder and not on the file, so a file with mode 0444
    // would go without complaint. The refusal under Respect therefore comes from a check of the
    // run itself.
    for (const WriteProtection protection : {WriteProtection::Respect, WriteProtection::Ignore}) {
        destinationRows.Clear();
        state.NotDeletedCount.store(0);
        settings.IgnoreProtection = protection == WriteProtection::Ignore;
        const std::string path = destination.WriteFile("protected.txt", "x");
        ::chmod(path.c_str(), 0444);
        MarkDestination("protected.txt");

        Execute();

        EXPECT_EQ(PathExists(path), protection == WriteProtection::Respect);
        EXPECT_EQ(state.NotDeletedCount.load(), protection == WriteProtection::Respect ? 1 : 0);
    }
}

TEST_F(DeletePhase, RecyclingMovesFilesToTheTrashAndSaysSo) {
    testing::IsolatedHome home;
    settings.Recycle = true;
    destination.WriteFile("old.txt", "keep me in the trash");
    destination.MakeFolder("empty");
    MarkDestination("old.txt");
    MarkDestination("empty/", true);
    // There is no such file, which gives the run one row that cannot be recycled.
    MarkDestination("missing.txt");

    Execute();

    EXPECT_FALSE(PathExists(destination / "old.txt"));
    EXPECT_EQ(Contents(home.Home() + "/.local/share/Trash/files/old.txt"), "keep me in the trash");
    EXPECT_FALSE(PathExists(destination / "empty"));
    EXPECT_FALSE(PathExists(home.Home() + "/.local/share/Trash/files/empty"));  // folders are never trashed
    // The word recycled follows the setting: the empty folder is logged with it as well, though it
    // was simply removed.
    EXPECT_THAT(
        ActivityLines(),
        ElementsAre(HasSubstr("Result of folder syncronization"), destination / "old.txt" + " - sucessfully recycled",
                    destination / "empty/" + " - sucessfully recycled",
                    destination / "missing.txt" + " - FAILED to recycle: No such file or directory"));
    EXPECT_THAT(ErrorLines(),
                ElementsAre(destination / "missing.txt" + " - FAILED to recycle: No such file or directory"));
}

TEST_F(DeletePhase, EachRunRecyclesIntoTheTrashItsEnvironmentNamesThen) {
    settings.Recycle = true;
    testing::IsolatedHome first;
    // The data home lies apart from the default below HOME, so the two runs have to end up in
    // different places by different rules.
    first.SetVariable("XDG_DATA_HOME", first.Folder() / "data");
    destination.WriteFile("first.txt", "1");
    MarkDestination("first.txt");
    Execute();

    // The next run of the same process, with the data home left to its default below HOME.
    testing::IsolatedHome second;
    ::unsetenv("XDG_DATA_HOME");
    destinationRows.Clear();
    destination.WriteFile("second.txt", "2");
    MarkDestination("second.txt");
    Execute();

    const std::string firstTrash = first.Folder() / "data/Trash/files/";
    const std::string secondTrash = second.Home() + "/.local/share/Trash/files/";
    EXPECT_EQ(Contents(firstTrash + "first.txt"), "1");
    EXPECT_EQ(Contents(secondTrash + "second.txt"), "2");
    // A trash location remembered from the first run would put second.txt into the first trash.
    EXPECT_FALSE(PathExists(firstTrash + "second.txt"));
    EXPECT_FALSE(PathExists(secondTrash + "first.txt"));
}

TEST_F(DeletePhase, ATrashOthersMayWriteToFailsTheEntryWithTheReasonInTheErrorLog) {
    testing::IsolatedHome home;
    settings.Recycle = true;
    const std::string trash = home.Home() + "/.local/share/Trash";
    CreateFolderChain(trash);
    // The bits are set by chmod after the folder exists, because a umask could take away the write
    // permission for others that the test needs.
    ASSERT_EQ(::chmod(trash.c_str(), 0777), 0);
    destination.WriteFile("old.txt", "stays");
    MarkDestination("old.txt");

    Execute();

    // A refused trash is no reason to delete for good: the file stays where it is.
    EXPECT_EQ(Contents(destination / "old.txt"), "stays");
    const std::string line = destination / "old.txt" +
                             " - FAILED to recycle: Operation not permitted (others may write to the trash folder " +
                             trash + ")";
    EXPECT_THAT(ErrorLines(), ElementsAre(line));
}

TEST(PhaseOrder, CopyFirstDecidesWhichPhaseComesFirst) {
    for (const bool copyFirst : {true, false}) {
        // A fresh world for each order, so neither run sees what the other left.
        testing::RunWorld run;
        run.source.WriteFile("new name.txt", "content");
        run.destination.WriteFile("old name.txt", "content");
        run.settings.CopyFirst = copyFirst;
        run.sourceRows.SetMarked(run.sourceRows.AppendRow("new name.txt", "7", "2020-01-01 00:00:00"), true);
        run.destinationRows.SetMarked(run.destinationRows.AppendRow("old name.txt", "7", "2020-01-01 00:00:00"), true);
        run.state.StopFlag.store(false);
        JobContext job = run.Job();

        ExecutePlan(job, {run.source.Path(), run.destination.Path()}, run.plan, PairPosition::Last);

        const std::string header =
            "\r\nResult of folder syncronization\r\n------------------------------------------\r\n";
        const std::string removed = run.destination / "old name.txt" + " - sucessfully removed";
        const std::string created = run.destination / "new name.txt" + " - created successfully";
        const std::string row = "new name.txt\t7\t" + LocalDateText(run.destination / "new name.txt", 0);
        // The heading and the file row belong to the copy phase. With deletion first, the removed
        // line therefore stands above the heading.
        if (copyFirst) {
            EXPECT_THAT(run.log.Entries(LogTarget::Activity), ElementsAre(header, row, created, removed));
        } else {
            EXPECT_THAT(run.log.Entries(LogTarget::Activity), ElementsAre(removed, header, row, created));
        }
        // Just the new file remains, whichever order was used.
        EXPECT_EQ(Snapshot(run.destination.Path()).size(), 1u);
    }
}

}  // namespace
}  // namespace vantro::synctest
