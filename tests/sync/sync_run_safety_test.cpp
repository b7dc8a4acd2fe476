// What a run must never do: reach outside the destination, follow a planted link, lose the previous
// destination on a failed copy, or finish a long copy after Stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "fs/tree_access.h"
#include "plan_fixture.h"
#include "swap_at_reach.h"
#include "sync/file_operations.h"

namespace vantro::synctest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Puts a run in situations where a careless copy or delete would do harm, and checks that nothing
// outside the roots changes and that previous destination files survive a failed copy. The folder
// outside lies beside both roots and holds the files that must stay untouched; tests reach for it
// through crafted paths, through links and through a folder swapped during the run. Others let the
// copy itself fail or stop halfway. Each test runs the plan with Execute and then compares the
// trees and, as needed, the counters, marks and logs.
class RunSafety : public PlanFixture {
protected:
    // A folder beside both roots that no row may touch.
    testing::TempFolder outside;
};

TEST_F(RunSafety, RowsWhosePathLeavesTheRootFailAndTouchNothing) {
    outside.WriteFile("victim.txt", "precious");
    source.WriteFile("a.txt", "a");
    // Relative to the destination root, "../<outside>/..." reaches the outside folder.
    const std::string fromDestination =
        "../" + outside.Path().substr(outside.Path().rfind('/', outside.Path().size() - 2) + 1);
    // Five forms that are all refused: up and across, absolute, up from inside, a leading dot that
    // would even stay in the root, and an embedded zero byte, kept by the explicit length 3. For
    // an outside folder /tmp/abc/ the first prefix is ../abc/, as the search for the last slash
    // skips the final one.
    const std::vector<std::string> escaping = {fromDestination + "victim.txt", outside / "victim.txt",
                                               "a/../../" + fromDestination + "new.txt", "./a.txt",
                                               std::string("a\0b", 3)};
    for (const std::string& path : escaping) {
        MarkSource(path);
        MarkDestination(path);
    }
    MarkSource(fromDestination + "made/", true);
    MarkDestination(fromDestination, true);

    Execute();

    EXPECT_EQ(Snapshot(outside.Path()).size(), 1u);
    EXPECT_EQ(Contents(outside / "victim.txt"), "precious");
    EXPECT_THAT(Snapshot(destination.Path()), IsEmpty());
    // Five paths and one folder row on each side make 6 failures apiece and 12 lines in the error
    // log.
    EXPECT_EQ(state.NotCopiedCount.load(), 6);
    EXPECT_EQ(state.NotDeletedCount.load(), 6);
    EXPECT_EQ(ErrorLines().size(), 12u);
    EXPECT_EQ(sourceRows.CountMarked(), 6u);
    EXPECT_EQ(destinationRows.CountMarked(), 6u);
}

TEST_F(RunSafety, TheDestinationRootsOwnFolderRowIsNeverRemoved) {
    MarkDestination("", true);

    Execute();

    EXPECT_TRUE(FolderExists(destination.Path()));
    // The destination is empty here, so a removal could succeed if it were tried. The row is
    // refused with Invalid argument instead.
    EXPECT_THAT(ErrorLines(), ElementsAre(destination.Path() + " - FAILED to remove: Invalid argument"));
}

TEST_F(RunSafety, APlantedLinkToAnOutsideFolderIsNeverPassedThrough) {
    outside.WriteFile("victim.txt", "precious");
    // sub is left empty so that removing planted/sub/ through the link could really succeed, and
    // it also gives planted/sub/deeper.txt a place to land.
    outside.MakeFolder("sub");
    MakeLink(destination, "planted", outside.Path());
    source.WriteFile("planted/new.txt", "would land outside");
    source.WriteFile("planted/sub/deeper.txt", "would land outside too");

    MarkSource("planted/new.txt");
    MarkSource("planted/sub/deeper.txt");
    MarkSource("planted/made/", true);
    MarkSource("planted/", true);
    MarkDestination("planted/victim.txt");
    MarkDestination("planted/sub/", true);

    Execute();

    EXPECT_EQ(Snapshot(outside.Path()).size(), 2u);  // victim.txt and sub/, nothing more, nothing less
    EXPECT_EQ(Contents(outside / "victim.txt"), "precious");
    // The plan does not delete the link, so it stays: the rows below it and the folder row of its own
    // name fail.
    EXPECT_EQ(state.NotCopiedCount.load(), 4);
    EXPECT_EQ(state.NotDeletedCount.load(), 2);
    EXPECT_EQ(Snapshot(destination.Path()).at("planted").Kind, 'l');
}

TEST_F(RunSafety, AFolderSwappedForALinkBetweenReachingAndActingKeepsTheOperationInside) {
    outside.WriteFile("old.txt", "outside's own old.txt");
    // Both names also exist outside, so an operation that looked up its path again after the swap
    // would hit one of these files.
    outside.WriteFile("new.txt", "outside's own new.txt");
    source.WriteFile("sub/new.txt", "copied");
    for (const bool copyFirst : {false, true}) {
        SCOPED_TRACE(copyFirst ? "copy first" : "delete first");
        destination.WriteFile("sub/old.txt", "to delete");
        sourceRows.Clear();
        destinationRows.Clear();
        MarkSource("sub/new.txt");
        MarkDestination("sub/old.txt");
        settings.CopyFirst = copyFirst;
        SwapAtReach::Folder = destination / "sub";
        SwapAtReach::Aside = destination / "aside";
        SwapAtReach::Outside = outside.Path();
        SwapAtReach::Armed = true;
        fs::SetReachedHook(&SwapAtReach::Swap);
        Execute();
        fs::SetReachedHook(nullptr);
        // The outside checks would hold even without a swap, so the test first makes sure that it
        // took place.
        ASSERT_FALSE(SwapAtReach::Armed) << "the swap never happened";
        EXPECT_EQ(Contents(outside / "old.txt"), "outside's own old.txt");
        EXPECT_EQ(Contents(outside / "new.txt"), "outside's own new.txt");
        EXPECT_EQ(Snapshot(outside.Path()).size(), 2u);
        // The first operation acted on the folder it had reached, which is now aside; the second met the
        // link and failed.
        if (copyFirst) {
            EXPECT_EQ(Contents(destination / "aside/new.txt"), "copied");
            EXPECT_TRUE(std::filesystem::exists(destination / "aside/old.txt"));
        } else {
            EXPECT_FALSE(std::filesystem::exists(destination / "aside/old.txt"));
            EXPECT_FALSE(std::filesystem::exists(destination / "aside/new.txt"));
        }
        // One operation succeeds and one fails: with copy first it is the deletion that fails,
        // otherwise the copy.
        EXPECT_EQ(state.NotCopiedCount.load() + state.NotDeletedCount.load(), 1);
        // remove takes away the link and not its target. It has to go before the next round, which
        // would otherwise write sub/old.txt through it into the outside folder.
        std::filesystem::remove(destination / "sub");
        std::filesystem::remove_all(destination / "aside");
        state.NotCopiedCount = 0;
        state.NotDeletedCount = 0;
    }
}

TEST_F(RunSafety, TheLinkItselfCanStillBeReplacedOrRemovedAsARowOfItsOwn) {
    outside.WriteFile("victim.txt", "precious");
    // Writing through this link would overwrite victim.txt; a row of the link's own name has to
    // exchange the link itself.
    MakeLink(destination, "to-be-replaced", outside / "victim.txt");
    MakeLink(destination, "to-be-removed", outside.Path());
    source.WriteFile("to-be-replaced", "a file now");
    MarkSource("to-be-replaced");
    MarkDestination("to-be-removed");

    Execute();

    const auto mirrored = Snapshot(destination.Path());
    EXPECT_EQ(mirrored.at("to-be-replaced").Kind, 'f');
    EXPECT_EQ(mirrored.at("to-be-replaced").Data, "a file now");
    EXPECT_FALSE(mirrored.contains("to-be-removed"));
    EXPECT_EQ(Contents(outside / "victim.txt"), "precious");
    EXPECT_EQ(state.NotCopiedCount.load() + state.NotDeletedCount.load(), 0);
}

TEST_F(RunSafety, ALinkInTheSourceIsNotFollowedToReadOutsideEither) {
    outside.WriteFile("secret.txt", "not for the backup");
    MakeLink(source, "linked", outside.Path());
    MarkSource("linked/secret.txt");

    Execute();

    // Not even the folder for the copy is left in the destination.
    EXPECT_FALSE(PathExists(destination / "linked"));
    EXPECT_EQ(state.NotCopiedCount.load(), 1);
}

TEST_F(RunSafety, UnreadableSourcesFailInBothLogsAndLeaveThePreviousDestination) {
    // Opening a pipe for reading normally waits until someone opens it to write, so a plain copy
    // would hang here; the run has to fail the row.
    ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0644), 0);
    WriteFileAt(destination, "pipe", "previous pipe copy", kOld);
    WriteFileAt(destination, "vanished.txt", "previous", kOld);
    MarkSource("pipe");
    MarkSource("vanished.txt");

    Execute();

    EXPECT_EQ(Contents(destination / "pipe"), "previous pipe copy");
    EXPECT_EQ(Contents(destination / "vanished.txt"), "previous");
    EXPECT_EQ(Snapshot(destination.Path()).size(), 2u);  // no temporary copy left behind
    const std::vector<std::string> failed = {
        destination / "pipe" + " - FAILED to create: Operation not supported (reading the source: copy '" +
            source / "pipe" + "')",
        destination / "vanished.txt" + " - FAILED to create: No such file or directory (reading the source: lstat '" +
            source / "vanished.txt" + "')"};
    EXPECT_EQ(ErrorLines(), failed);
    EXPECT_THAT(ActivityLines(), Contains(failed[0]));
    EXPECT_THAT(ActivityLines(), Contains(failed[1]));
    EXPECT_EQ(state.NotCopiedCount.load(), 2);
}

TEST_F(RunSafety, AFullDiskFailsTheCopyAndKeepsThePreviousFile) {
    // RLIMIT_FSIZE stands in for a full disk; it binds the whole process, so the run goes in a child.
    WriteFileAt(source, "big.bin", std::string(256 * 1024, 'n'), kNew);
    WriteFileAt(destination, "big.bin", "previous", kOld);
    source.WriteFile("small.txt", "fits");
    MarkSource("big.bin");
    MarkSource("small.txt");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which kills the process by default. When it is
        // ignored, the write fails with File too large and the run can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Execute();
        // Expectations that fail in the child would not reach the parent, so the result is packed
        // into the exit code. _exit leaves at once, so the fixture is not torn down and the trees
        // remain for the parent to check.
        const bool expected =
            state.NotCopiedCount.load() == 1 && sourceRows.IsMarked(0) && !sourceRows.IsMarked(1) &&
            ErrorLines() == std::vector<std::string>{destination / "big.bin" + " - FAILED to create: File too large"};
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(destination / "big.bin"), "previous");
    EXPECT_EQ(Contents(destination / "small.txt"), "fits");
    EXPECT_EQ(Snapshot(destination.Path()).size(), 2u);
}

TEST_F(RunSafety, StopAbandonsALargeCopyInTheMiddle) {
    // Data throughout (holes are skipped) copied a byte per call: far longer than the stop takes.
    source.WriteFile("huge.bin", std::string(std::size_t{32} << 20, 'h'));
    settings.CopyNoWindows = true;
    settings.CopyBuffer = 1;
    WriteFileAt(destination, "huge.bin", "previous", kOld);
    MarkSource("huge.bin");

    // Stop from another thread once the temporary copy has started to grow.
    std::atomic<bool> done{false};
    std::atomic<bool> stoppedMidCopy{false};
    std::thread stopper([&] {
        while (!done.load()) {
            // The temporary copy may vanish between listing and asking for its size. The error
            // code keeps file_size from throwing, and an exception leaving a thread would end the
            // process.
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(destination.Path(), ignored)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with(kTemporaryCopyPrefix) && entry.file_size(ignored) > 0) {
                    stoppedMidCopy.store(true);
                    state.RequestStop();
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    Execute();
    // Set before the join, or the loop would run forever if it never saw a growing copy.
    done.store(true);
    stopper.join();
    if (!stoppedMidCopy.load()) GTEST_SKIP() << "the copy finished before it could be stopped";

    EXPECT_EQ(Contents(destination / "huge.bin"), "previous");
    EXPECT_EQ(Snapshot(destination.Path()).size(), 1u);  // the partial copy is gone
    // A copy cut short by Stop counts as neither done nor failed: the row keeps its mark, the
    // counter stays 0 and nothing goes to the error log.
    EXPECT_TRUE(sourceRows.IsMarked(0));
    EXPECT_EQ(state.NotCopiedCount.load(), 0);
    EXPECT_THAT(ErrorLines(), IsEmpty());
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization interrupted. ("));
}

}  // namespace
}  // namespace vantro::synctest
