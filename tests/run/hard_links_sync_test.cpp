// Source names of one file mirrored as one file: whole Analyze and Synchronize runs on real trees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fs/tree_access.h"
#include "runner_fixture.h"
#include "support/mounted_image.h"

namespace vantro::synctest {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The tests build a source tree in which several names share one inode, run the job runner over it
// and judge the outcome on disk and by the lines of the two logs. Where the planning matters, the
// plan is read between an analyze and the run that carries it out, and a closing analyze shows
// whether the mirror has settled. Settings, rows, plan and logs belong to the fixture and live
// through all runs of a test, so a setting changed halfway holds for the runs after it.
constexpr std::time_t kOld = 1500000000;

// lstat reports a symbolic link itself and not its target. A failed call fails the test without
// ending it, and the struct starts zeroed so that callers do not compare garbage.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// link() makes no folders, so the parents come first. A failed ASSERT leaves only this helper; the
// calling test goes on.
void LinkAt(const testing::TempFolder& root, const std::string& existing, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(root / name).parent_path());
    ASSERT_EQ(::link((root / existing).c_str(), (root / name).c_str()), 0) << name;
}

// Matches do not overlap, as the search goes on behind each one. The part must not be empty, or
// the search would stay where it is and never end.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A group of two names and one of three, across folders, and a file of one name.
void BuildGroups(const testing::TempFolder& source) {
    // Six names of three files: a sync that keeps links makes 3 copies and (2 - 1) + (3 - 1) = 3
    // links. The tests below count on these numbers.
    WriteFileAt(source, "a/pair", "two names", kOld);
    LinkAt(source, "a/pair", "b/pair-too");
    WriteFileAt(source, "one/three", "three names", kOld);
    LinkAt(source, "one/three", "two/three");
    LinkAt(source, "one/three", "two/deeper/third");
    WriteFileAt(source, "single", "one name", kOld);
}

class HardLinks : public RunnerFixture {
protected:
    void Analyze() {
        ASSERT_EQ(Runner().StartAnalyze(Pair()).Outcome, StartOutcome::Started);
        Runner().Wait();
        // The tests read the log files straight after this, so what is still buffered has to be
        // written out first.
        logs.Flush();
    }
    [[nodiscard]] ino_t InodeAt(const std::string& relative) const { return StatOf(destination / relative).st_ino; }
    [[nodiscard]] std::vector<std::string> LinkUpdates() const {
        std::vector<std::string> paths;
        for (const AttributeUpdate& update : plan.AttributeUpdates) {
            // An update counts as soon as links are among its differences, whatever else differs.
            // The plan's order is kept, and one test compares it.
            if (Has(update.Differs, AttributeKind::Links)) paths.push_back(update.RelativePath);
        }
        return paths;
    }
    // Nothing marked, no link planned: the mirror holds what the source holds.
    void ExpectNothingPlanned() {
        EXPECT_EQ(sourceRows.CountMarked(), 0u);
        EXPECT_EQ(destinationRows.CountMarked(), 0u);
        EXPECT_THAT(LinkUpdates(), IsEmpty());
        EXPECT_TRUE(plan.HardLinks.Links.empty());
    }
};

TEST_F(HardLinks, GroupsOfTwoAndThreeAcrossFoldersBecomeOneFileEachAndASecondAnalyzePlansNothing) {
    BuildGroups(source);

    Synchronize();

    EXPECT_EQ(InodeAt("a/pair"), InodeAt("b/pair-too"));
    EXPECT_EQ(InodeAt("one/three"), InodeAt("two/three"));
    EXPECT_EQ(InodeAt("one/three"), InodeAt("two/deeper/third"));
    // Equal inodes inside each group would also hold if everything had become one file; this rules
    // that out.
    EXPECT_NE(InodeAt("a/pair"), InodeAt("one/three"));
    EXPECT_EQ(StatOf(destination / "one/three").st_nlink, 3u);
    EXPECT_EQ(StatOf(destination / "single").st_nlink, 1u);
    EXPECT_EQ(Contents(destination / "two/deeper/third"), "three names");
    EXPECT_EQ(StatOf(destination / "two/deeper/third").st_mtime, kOld);
    // One copy per file, each other name a link to the first name the walk met.
    const std::string activity = ActivityLog();
    EXPECT_EQ(Count(activity, " - created successfully"), 3u);
    EXPECT_EQ(Count(activity, " - linked to "), 3u);
    // Which name of a group is its first depends on the walk, so the expected target is read from
    // the plan. A first name has no link entry, so the test needs this name not to be the first of
    // its three.
    const NameLink* third = plan.HardLinks.Find("two/deeper/third");
    ASSERT_NE(third, nullptr);
    EXPECT_THAT(activity, HasSubstr(destination / "two/deeper/third" + " - linked to " +
                                    destination / third->FirstPath + "\r\n"));
    EXPECT_THAT(activity, HasSubstr(destination / "single" + " - created successfully"));
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED")));

    Analyze();

    ExpectNothingPlanned();
}

TEST_F(HardLinks, ADestinationHoldingTheNamesAsSeparateFilesIsMadeIntoLinks) {
    BuildGroups(source);
    // With the option off the first sync makes separate copies, which is the starting state this
    // test needs. The assertion after it makes sure of that, as linked names would leave nothing
    // to mend.
    settings.KeepHardLinks = false;
    Synchronize();
    ASSERT_NE(InodeAt("one/three"), InodeAt("two/three"));
    settings.KeepHardLinks = true;

    Analyze();

    // Sizes and dates already agree, so no row is marked: the missing links have to show as
    // attribute updates instead.
    EXPECT_EQ(sourceRows.CountMarked(), 0u);
    // Every name but each group's first, in catalogue order; nothing is copied.
    std::vector<std::string> others;
    sourceRows.VisitPaths([this, &others](std::string_view path) {
        const NameLink* link = plan.HardLinks.Find(path);
        if (link != nullptr) others.emplace_back(path);
    });
    EXPECT_EQ(LinkUpdates(), others);
    EXPECT_EQ(others.size(), 3u);
    // Name and inode are taken before the sync, since afterwards the other names have this inode
    // too and could not show which file was kept.
    const std::string first = plan.HardLinks.Find("two/deeper/third")->FirstPath;
    const ino_t kept = InodeAt(first);
    Synchronize();

    EXPECT_EQ(InodeAt("one/three"), kept);  // the first name keeps its file, the others become it
    EXPECT_EQ(InodeAt("two/three"), kept);
    EXPECT_EQ(InodeAt("two/deeper/third"), kept);
    EXPECT_EQ(InodeAt("a/pair"), InodeAt("b/pair-too"));
    EXPECT_EQ(Count(ActivityLog(), " - linked to "), 3u);
    // The first sync copied all six names, so this also needs the activity log to begin anew with
    // each run.
    EXPECT_THAT(ActivityLog(), Not(HasSubstr("created successfully")));
    // Replaced by a temporary name and a rename: nothing of ours is left beside them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination.Path()))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".vantro-partial.")));
    Analyze();
    ExpectNothingPlanned();
}

TEST_F(HardLinks, AChangeToOneNameIsCopiedOnceAndTheOtherNamesLinkedAgain) {
    BuildGroups(source);
    Synchronize();
    { std::ofstream(source / "two/three", std::ios::binary | std::ios::trunc) << "changed through one name"; }
    // The stream above is closed by then; a later flush would move the time again. The three names
    // share one inode, so all of them get the new content and time, and all three rows are marked.
    SetModificationTime(source / "two/three", kOld + 100);

    Analyze();

    // The marks and counts stay the comparison's; the plan copies the first name only.
    EXPECT_EQ(sourceRows.CountMarked(), 3u);
    const std::set<std::string> names{"one/three", "two/three", "two/deeper/third"};
    std::set<std::string> linked;
    std::string first;
    for (const std::string& name : names) {
        // Two of the three names have a link entry and the one left over is the first, the only
        // one to be copied. It is not up to date, so the links have to wait for its copy.
        if (const NameLink* link = plan.HardLinks.Find(name)) {
            linked.insert(name);
            first = link->FirstPath;
            EXPECT_FALSE(link->FirstUpToDate);
        }
    }
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_TRUE(names.contains(first) && !linked.contains(first));
    Synchronize();

    const std::string activity = ActivityLog();
    EXPECT_EQ(Count(activity, " - created successfully"), 1u);
    EXPECT_THAT(activity, HasSubstr(destination / first + " - created successfully"));
    // Two lines with this very target also show that both links name the same first path; the line
    // end keeps a longer path from matching.
    EXPECT_EQ(Count(activity, " - linked to " + destination / first + "\r\n"), 2u);
    EXPECT_EQ(InodeAt("one/three"), InodeAt("two/three"));
    EXPECT_EQ(InodeAt("one/three"), InodeAt("two/deeper/third"));
    EXPECT_EQ(Contents(destination / "two/deeper/third"), "changed through one name");
    EXPECT_EQ(StatOf(destination / "one/three").st_nlink, 3u);
    Analyze();
    ExpectNothingPlanned();
}

TEST_F(HardLinks, ANameTheFiltersLeaveOutIsNeitherCopiedNorLinkedAndTheOthersAreOneFile) {
    BuildGroups(source);
    settings.ExcludePatterns = {"two/three"};

    Synchronize();

    EXPECT_FALSE(std::filesystem::exists(destination / "two/three"));
    EXPECT_EQ(InodeAt("one/three"), InodeAt("two/deeper/third"));
    // The source file still has three names, but the mirror's group is made of the names the
    // filters let through: 3 - 1 = 2.
    EXPECT_EQ(StatOf(destination / "one/three").st_nlink, 2u);
    Analyze();
    ExpectNothingPlanned();
}

TEST_F(HardLinks, TheOptionOffGivesSeparateFiles) {
    BuildGroups(source);
    settings.KeepHardLinks = false;

    Synchronize();

    EXPECT_NE(InodeAt("a/pair"), InodeAt("b/pair-too"));
    EXPECT_EQ(StatOf(destination / "two/three").st_nlink, 1u);
    EXPECT_EQ(Contents(destination / "b/pair-too"), "two names");
    EXPECT_THAT(ActivityLog(), Not(HasSubstr("linked to")));
    // The source names are still hard links, yet with the option off separate files count as a
    // finished mirror.
    Analyze();
    ExpectNothingPlanned();
}

// Another writer takes a name in the moment before it is linked.
struct TakeAtReach {
    static inline std::string Name;
    static inline std::string Path;
    // Name is compared with the path as the hook gets it, relative to the root, while Path is the
    // full one to write to. Both must be set before the run starts.
    static void Take(std::string_view relativePath) {
        if (relativePath == Name) std::ofstream(Path, std::ios::binary) << "theirs";
    }
};

TEST_F(HardLinks, ANameTakenBeforeItIsLinkedIsKeptAndTheLinkFailsInBothLogsAndCounts) {
    BuildGroups(source);
    Analyze();
    // The pointer is used again after the run for the expected log line, so the plan's links have
    // to outlive the execution.
    const NameLink* link = plan.HardLinks.Find("two/deeper/third");
    ASSERT_NE(link, nullptr);
    TakeAtReach::Name = "two/deeper/third";
    TakeAtReach::Path = destination / "two/deeper/third";
    // Set after the analyze and taken away after the wait, so that it acts in the execution alone
    // and never changes while the run is going.
    fs::SetReachedHook(&TakeAtReach::Take);
    ASSERT_EQ(Runner().StartExecute(Pair()).Outcome, StartOutcome::Started);
    Runner().Wait();
    fs::SetReachedHook(nullptr);
    logs.Flush();

    EXPECT_EQ(Contents(destination / "two/deeper/third"), "theirs");
    const std::string line = destination / "two/deeper/third" +
                             " - FAILED to create: File exists (made another name of " + destination / link->FirstPath +
                             ")";
    EXPECT_THAT(ErrorLog(), HasSubstr(line));
    EXPECT_THAT(ActivityLog(), HasSubstr(line));
    EXPECT_EQ(NotCopiedInAll(state, plan), 1);
    EXPECT_THAT(host.LastStatus(), HasSubstr("Not copied: 1, not deleted: 0"));
}

TEST_F(HardLinks, ASourceNameNoLongerOneFileWithTheFirstWhenCarriedOutIsCopied) {
    BuildGroups(source);
    Analyze();
    ASSERT_NE(plan.HardLinks.Find("two/deeper/third"), nullptr);
    // Made a file of its own between the plan and its execution, same size and time.
    ASSERT_EQ(::unlink((source / "two/deeper/third").c_str()), 0);
    // "own names!!" has 11 bytes like "three names", and the time is kOld again, so size and date
    // show no change; only the inode does. The name was unlinked first, so this write cannot reach
    // the shared file.
    WriteFileAt(source, "two/deeper/third", "own names!!", kOld);

    ASSERT_EQ(Runner().StartExecute(Pair()).Outcome, StartOutcome::Started);
    Runner().Wait();
    logs.Flush();

    // A link to the first name would show "three names" here.
    EXPECT_EQ(Contents(destination / "two/deeper/third"), "own names!!");
    EXPECT_EQ(StatOf(destination / "two/deeper/third").st_nlink, 1u);
    EXPECT_THAT(ActivityLog(), HasSubstr(destination / "two/deeper/third" + " - created successfully"));
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("FAILED")));
}

TEST_F(HardLinks, ADestinationWithoutHardLinksGetsCopiesAndOneWarning) {
    const testing::MountedImage stick;
    if (stick.Problem()) GTEST_SKIP() << *stick.Problem();
    BuildGroups(source);
    // The mounted image takes the place of the fixture's destination, so the runs are started with
    // this pair and not through the helpers, which use Pair().
    const FolderSelection pair{source.Path(), stick.Root(), {}, {}};

    ASSERT_EQ(Runner().StartSynchronize(pair).Outcome, StartOutcome::Started);
    Runner().Wait();
    logs.Flush();

    for (const char* name : {"a/pair", "b/pair-too", "one/three", "two/three", "two/deeper/third"})
        EXPECT_EQ(Contents(stick.Root() + name), Contents(source / name)) << name;
    const std::string errors = ErrorLog();
    // Three names would have been linked, but the warning comes once for the run and not once for
    // each name.
    EXPECT_EQ(Count(errors, "without hard links"), 1u) << errors;
    EXPECT_THAT(errors, Not(HasSubstr("FAILED")));
    EXPECT_THAT(ActivityLog(), Not(HasSubstr("linked to")));
    EXPECT_EQ(NotCopiedInAll(state, plan), 0);

    ASSERT_EQ(Runner().StartAnalyze(pair).Outcome, StartOutcome::Started);
    Runner().Wait();
    // The missing links must not be planned again, or a mirror on such a file system would never
    // come to rest.
    EXPECT_EQ(sourceRows.CountMarked(), 0u);
    EXPECT_THAT(LinkUpdates(), IsEmpty());
}

}  // namespace
}  // namespace vantro::synctest
