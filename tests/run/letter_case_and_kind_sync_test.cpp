// Whole Synchronize runs where the destination ignores letter case, or an entry changed its kind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fs/case_seam.h"
#include "fs/program_paths.h"
#include "fs/tree_access.h"
#include "runner_fixture.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr std::time_t kOld = 1500000000;

class LetterCaseAndKindRun : public RunnerFixture {
protected:
    LetterCaseAndKindRun() {
        settings.EmptyFolders = true;
        settings.RemoveSlave = true;
    }
    ~LetterCaseAndKindRun() override { fs::SetCaseFoldingFolder(std::nullopt); }

    // The destination root answers lookups as FAT does; its listing keeps the names as they are.
    void FoldDestination() {
        const Result<EntryInfo> root = LookAt(destination.Path());
        ASSERT_TRUE(root.Ok());
        fs::SetCaseFoldingFolder(root->Identity);
    }

    std::vector<std::string> DestinationEntries() {
        std::vector<std::string> names;
        for (const auto& [path, entry] : Snapshot(destination.Path())) names.push_back(path);
        return names;
    }
};

// report.txt became Report.txt with the same content and time. Deleting report.txt would delete the
// only entry of both names; the entry takes the new spelling instead.
TEST_F(LetterCaseAndKindRun, ACaseOnlyRenameRenamesTheDestinationEntryInEitherPhaseOrder) {
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "copy first" : "delete first");
        std::filesystem::remove_all(source.Path());
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directory(source.Path());
        std::filesystem::create_directory(destination.Path());
        settings.CopyFirst = copyFirst;
        WriteFileAt(source, "Report.txt", "quarterly", kOld);
        WriteFileAt(destination, "report.txt", "quarterly", kOld);
        WriteFileAt(source, "Docs/inside.txt", "in", kOld);
        WriteFileAt(destination, "docs/inside.txt", "in", kOld);
        FoldDestination();

        Synchronize();

        EXPECT_THAT(DestinationEntries(), ElementsAre("Docs/", "Docs/inside.txt", "Report.txt"));
        EXPECT_EQ(Contents(destination / "Report.txt"), "quarterly");
        EXPECT_EQ(Contents(destination / "Docs/inside.txt"), "in");
        EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED")));
        EXPECT_THAT(host.LastStatus(), StartsWith("Synchronization done. ("));

        // The next run finds a mirror.
        Synchronize();
        EXPECT_THAT(DestinationEntries(), ElementsAre("Docs/", "Docs/inside.txt", "Report.txt"));
        EXPECT_EQ(sourceRows.CountMarked(), 0u);
        EXPECT_EQ(destinationRows.CountMarked(), 0u);
        fs::SetCaseFoldingFolder(std::nullopt);
    }
}

// A.txt and a.txt cannot both live there: the second one copied fails and says why.
TEST_F(LetterCaseAndKindRun, TheSecondOfTwoNamesDifferingOnlyInCaseFails) {
    WriteFileAt(source, "A.txt", "upper", kOld);
    WriteFileAt(source, "a.txt", "lower", kOld);
    WriteFileAt(source, "b.txt", "other", kOld);
    FoldDestination();

    Synchronize();

    EXPECT_THAT(DestinationEntries(), ElementsAre("A.txt", "b.txt"));
    EXPECT_EQ(Contents(destination / "A.txt"), "upper");
    EXPECT_THAT(ErrorLog(), HasSubstr(destination / "a.txt" +
                                      " - FAILED to create: the destination does not tell letter case apart, and "
                                      "A.txt takes this name already"));
    EXPECT_EQ(state.NotCopiedCount.load(), 1);
    EXPECT_THAT(host.LastStatus(), StartsWith("Synchronisierung failed!! Not copied: 1, not deleted: 0 ("));
}

// The same names on a destination that tells case apart are two entries, both copied.
TEST_F(LetterCaseAndKindRun, NamesDifferingOnlyInCaseAreBothCopiedWhereCaseCounts) {
    WriteFileAt(source, "A.txt", "upper", kOld);
    WriteFileAt(source, "a.txt", "lower", kOld);
    WriteFileAt(destination, "a.txt", "stale!", kOld);

    Synchronize();

    EXPECT_EQ(Snapshot(destination.Path()), Snapshot(source.Path()));
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED")));
}

// Entries of another kind at a row's own name give way to the source's kind.
TEST_F(LetterCaseAndKindRun, EntriesOfAnotherKindAreReplaced) {
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "copy first" : "delete first");
        std::filesystem::remove_all(source.Path());
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directory(source.Path());
        std::filesystem::create_directory(destination.Path());
        settings.CopyFirst = copyFirst;
        WriteFileAt(source, "was-folder", "now a file", kOld);
        WriteFileAt(destination, "was-folder/deep/inside.txt", "i", kOld);
        WriteFileAt(source, "was-file/inside.txt", "now a folder", kOld);
        WriteFileAt(destination, "was-file", "f", kOld);
        MakeLink(source, "was-plain", "target");
        WriteFileAt(destination, "was-plain", "target", kOld);
        WriteFileAt(source, "was-link", "target", kOld);
        MakeLink(destination, "was-link", "target");
        // A link to a folder where the source has a folder: nothing is written through it.
        WriteFileAt(source, "kept/one.txt", "one", kOld);
        WriteFileAt(destination, "kept/one.txt", "one", kOld);
        WriteFileAt(source, "was-link-to-folder/inside.txt", "now a folder", kOld);
        MakeLink(destination, "was-link-to-folder", "kept");

        Synchronize();

        EXPECT_EQ(Snapshot(destination.Path()), Snapshot(source.Path()));
        EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED")));
        EXPECT_EQ(state.NotCopiedCount.load() + state.NotDeletedCount.load(), 0);
        // What gave way to a folder is told as the plan's deletion, whichever phase took it.
        EXPECT_THAT(ActivityLog(), HasSubstr(destination / "was-file" + " - sucessfully removed"));
        EXPECT_THAT(ActivityLog(), HasSubstr(destination / "was-link-to-folder" + " - sucessfully removed"));
    }
}

// With deleting from the destination off, a folder never gives way to a file: the row fails and says
// why, and the folder keeps everything in it.
TEST_F(LetterCaseAndKindRun, AFolderStaysWhereDeletingIsOff) {
    settings.RemoveSlave = false;
    WriteFileAt(source, "was-folder", "now a file", kOld);
    WriteFileAt(destination, "was-folder/inside.txt", "kept", kOld);

    Synchronize();

    EXPECT_EQ(Contents(destination / "was-folder/inside.txt"), "kept");
    EXPECT_THAT(ErrorLog(), HasSubstr(destination / "was-folder" +
                                      " - FAILED to create: a folder stands at this name, and deleting from the "
                                      "destination is off"));
    EXPECT_EQ(state.NotCopiedCount.load(), 1);
}

// A file or link where the source has a folder goes only as a deletion the plan shows: with deleting
// off it stays, the copies below it fail and say why, and nothing is made through the link.
TEST_F(LetterCaseAndKindRun, AFileOrLinkInAFoldersWayStaysWhereThePlanKeepsIt) {
    settings.RemoveSlave = false;
    WriteFileAt(source, "kept/one.txt", "one", kOld);
    WriteFileAt(destination, "kept/one.txt", "one", kOld);
    WriteFileAt(source, "was-link/inside.txt", "now a folder", kOld);
    MakeLink(destination, "was-link", "kept");
    WriteFileAt(source, "was-file/inside.txt", "now a folder", kOld);
    WriteFileAt(destination, "was-file", "f", kOld);
    const auto before = Snapshot(destination.Path());

    Synchronize();

    EXPECT_EQ(Snapshot(destination.Path()), before);
    EXPECT_THAT(ErrorLog(), HasSubstr(destination / "was-link/inside.txt" +
                                      " - FAILED to create: a link stands at was-link, where the source has a "
                                      "folder, and the plan does not delete it"));
    EXPECT_THAT(ErrorLog(), HasSubstr(destination / "was-file/inside.txt" +
                                      " - FAILED to create: a file stands at was-file, where the source has a "
                                      "folder, and the plan does not delete it"));
    EXPECT_EQ(state.NotCopiedCount.load(), 2);
}

// The source file that is to take a destination folder's place is renamed away after the comparison and
// another kind put at its name, right when the copy reaches its row.
struct SwapSourceAtReach {
    static inline std::atomic<bool> Armed{false};
    static inline std::string Entry;
    static inline std::string Aside;
    static inline bool ToFolder = false;
    static void Swap(std::string_view relativePath) {
        if (relativePath != "was-folder" || !Armed.exchange(false)) return;
        std::filesystem::rename(Entry, Aside);
        if (ToFolder) {
            std::filesystem::create_directory(Entry);
        } else {
            std::filesystem::create_symlink("elsewhere", Entry);
        }
    }
};

// Nothing of the folder goes for a source that is no longer the file the plan copies: the copy opens
// and checks it before the folder's rows are deleted, in either phase order.
TEST_F(LetterCaseAndKindRun, ASourceThatChangesKindAfterThePlanCostsTheFolderNothing) {
    for (const bool copyFirst : {true, false}) {
        for (const bool toFolder : {false, true}) {
            SCOPED_TRACE(std::string(copyFirst ? "copy first, " : "delete first, ") + (toFolder ? "folder" : "link"));
            std::filesystem::remove_all(source.Path());
            std::filesystem::remove_all(destination.Path());
            std::filesystem::create_directory(source.Path());
            std::filesystem::create_directory(destination.Path());
            settings.CopyFirst = copyFirst;
            WriteFileAt(source, "was-folder", "now a file", kOld);
            WriteFileAt(destination, "was-folder/inside.txt", "i", kOld);
            WriteFileAt(destination, "was-folder/deep/deeper.txt", "d", kOld);
            const auto before = Snapshot(destination.Path());
            SwapSourceAtReach::Entry = source / "was-folder";
            SwapSourceAtReach::Aside = source.Path() + "aside";
            SwapSourceAtReach::ToFolder = toFolder;
            SwapSourceAtReach::Armed = true;
            fs::SetReachedHook(&SwapSourceAtReach::Swap);
            Synchronize();
            fs::SetReachedHook(nullptr);
            std::filesystem::remove(source.Path() + "aside");

            ASSERT_FALSE(SwapSourceAtReach::Armed) << "the swap never happened";
            EXPECT_EQ(Snapshot(destination.Path()), before);
            EXPECT_THAT(ErrorLog(), HasSubstr(destination / "was-folder" + " - FAILED to create: the source is " +
                                              (toFolder ? "a folder" : "a link") +
                                              " now, not the file the plan puts in the place of a folder"));
            EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED to remove")));
            const std::string errors = ErrorLog();
            EXPECT_EQ(errors.find(" - FAILED"), errors.rfind(" - FAILED")) << errors;
            EXPECT_EQ(state.NotCopiedCount.load(), 1);
            EXPECT_EQ(state.NotDeletedCount.load(), 0);
            EXPECT_EQ(destinationRows.CountMarked(), 2u);
        }
    }
}

}  // namespace
}  // namespace vantro::synctest
