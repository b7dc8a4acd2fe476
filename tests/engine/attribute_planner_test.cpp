// The comparison's attribute updates: which entries get one, in what order, and that the marks, the
// counters and the report stay as the content tests leave them.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/plan/comparison_planner.h"
#include "engine/scan/folder_scan.h"
#include "support/run_world.h"
#include "support/temp_folder.h"

namespace vantro::engine::plan {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr FileTime kTime{1'700'000'000, 250'000'000};

void SetTimes(const std::string& path, FileTime time) {
    const struct timespec times[2] = {{static_cast<time_t>(time.Seconds), static_cast<long>(time.Nanoseconds)},
                                      {static_cast<time_t>(time.Seconds), static_cast<long>(time.Nanoseconds)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> Describe(const std::vector<AttributeUpdate>& updates) {
    std::vector<std::string> described;
    for (const AttributeUpdate& update : updates) {
        std::string text = update.RelativePath + ":";
        for (const AttributeKind kind : {AttributeKind::Mode, AttributeKind::Owner, AttributeKind::Time,
                                         AttributeKind::Xattrs, AttributeKind::Links})
            if (Has(update.Differs, kind)) text.append(" ").append(AttributeWord(kind));
        described.push_back(std::move(text));
    }
    return described;
}

std::vector<std::string> MarkedPaths(const FolderCatalogue& catalogue) {
    std::vector<std::string> marked;
    for (const MarkedRow& row : catalogue.MarkedRows()) marked.push_back(row.Row.RelativePath);
    return marked;
}

class AttributePlanner : public vantro::testing::RunWorldTest {
protected:
    AttributePlanner() {
        settings.CheckSize = true;
        settings.CheckDate = true;
        settings.EmptyFolders = true;
    }

    void Write(std::string_view relative, std::string_view content, unsigned mode = 0644, FileTime time = kTime) {
        for (const vantro::testing::TempFolder* side : {&source, &destination}) {
            const std::string path = side->WriteFile(relative, content);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            SetTimes(path, time);
        }
    }

    // Both roots alike, once every entry below them is made.
    void MatchRoots() {
        SetTimes(source.Path(), kTime);
        SetTimes(destination.Path(), kTime);
    }

    void Scan() {
        state.StopFlag = false;
        JobContext job = Job();
        scan = ScanFolders(job, {source.Path(), destination.Path()});
    }

    void Compare() {
        state.StopFlag = false;
        JobContext job = Job();
        CheckFolders(job, {source.Path(), destination.Path()}, std::exchange(scan, std::nullopt), plan);
    }

    std::optional<ScanReport> scan;
};

// Entries equal in content whose attributes differ are planned in catalogue order, folders (empty
// ones have rows) too, and only those: a copy, a difference of a second or more and an equal entry
// get none. The marks stay the content tests'. The same plan comes from the scan's rows and from a
// comparison that looks at every entry on disk, and each comparison makes it afresh.
TEST_F(AttributePlanner, PlansEntriesEqualInContentWhoseAttributesDiffer) {
    Write("same.txt", "s");
    Write("mode.txt", "m");
    Write("time.txt", "t");
    Write("dated.txt", "d");
    Write("copied.txt", "c");
    source.WriteFile("copied.txt", "longer");
    ASSERT_EQ(::chmod((source / "mode.txt").c_str(), 0600), 0);
    SetTimes(destination / "time.txt", {kTime.Seconds, 1});
    SetTimes(destination / "dated.txt", {kTime.Seconds + 1, kTime.Nanoseconds});
    ASSERT_EQ(::chmod((destination / "copied.txt").c_str(), 0600), 0);
    for (const vantro::testing::TempFolder* side : {&source, &destination}) {
        side->MakeFolder("empty");
        ASSERT_EQ(::symlink("same.txt", (*side / "link").c_str()), 0);
        SetTimes(*side / "link", kTime);
        SetTimes(*side / "empty", kTime);
    }
    ASSERT_EQ(::chmod((source / "empty").c_str(), 0700), 0);
    SetTimes(destination / "link", {kTime.Seconds, 7});
    MatchRoots();
    settings.CheckDate = false;  // the one-second difference then copies nothing, and is no attribute either

    Scan();
    Compare();
    const std::vector<std::string> expected{"mode.txt: mode", "time.txt: time", "empty/: mode", "link: time"};
    std::vector<std::string> planned = Describe(plan.AttributeUpdates);
    std::vector<std::string> inCatalogueOrder;
    for (const FileEntry& row : sourceRows.Rows())
        for (const std::string& entry : planned)
            if (entry.starts_with(row.RelativePath + ":")) inCatalogueOrder.push_back(entry);
    EXPECT_EQ(planned, inCatalogueOrder);
    EXPECT_THAT(planned, ::testing::UnorderedElementsAreArray(expected));
    EXPECT_THAT(MarkedPaths(sourceRows), ElementsAre("copied.txt"));
    EXPECT_THAT(MarkedPaths(destinationRows), IsEmpty());
    const AttributeUpdate& time = plan.AttributeUpdates[static_cast<std::size_t>(
        std::find(planned.begin(), planned.end(), "time.txt: time") - planned.begin())];
    EXPECT_EQ(time.Kind, RowKind::File);
    EXPECT_EQ(time.SourceTime, kTime);
    EXPECT_EQ(time.DestinationTime, (FileTime{kTime.Seconds, 1}));
    EXPECT_EQ(time.SourceSize, 1);
    EXPECT_EQ(time.DestinationSize, 1);

    // Everything looked at on disk: the same entries.
    Compare();
    EXPECT_EQ(Describe(plan.AttributeUpdates), planned);

    ASSERT_EQ(::chmod((destination / "mode.txt").c_str(), 0600), 0);
    SetTimes(destination / "time.txt", kTime);
    Compare();
    EXPECT_THAT(Describe(plan.AttributeUpdates), ElementsAre("empty/: mode", "link: time"));
}

// A folder with entries has no row, yet its own bits, time and extended attributes are compared as
// an empty folder's: planned by its folder path, right before the first entry inside it, outermost
// first, alike from the scan's readings and from looks on disk. A folder that reads otherwise than
// its scan listed it is looked at again.
TEST_F(AttributePlanner, FoldersWithEntriesAreComparedRightBeforeTheirContents) {
    Write("a/b/in.txt", "i");
    Write("a/b/mode.txt", "m");
    Write("c/same.txt", "s");
    ASSERT_EQ(::chmod((source / "a/b/mode.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((source / "a").c_str(), 02755), 0);
    if (::setxattr((source / "a/b").c_str(), "user.note", "n", 1, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user.* attributes";
    for (const vantro::testing::TempFolder* side : {&source, &destination})
        for (const char* folder : {"a/b", "a", "c"}) SetTimes(*side / folder, kTime);
    SetTimes(destination / "c", {kTime.Seconds - 60, 0});
    MatchRoots();

    Scan();
    Compare();
    const std::vector<std::string> planned = Describe(plan.AttributeUpdates);
    EXPECT_THAT(planned, ::testing::UnorderedElementsAre("a/: mode", "a/b/: xattrs", "a/b/mode.txt: mode", "c/: time"));
    const auto at = [&planned](const char* entry) { return std::find(planned.begin(), planned.end(), entry); };
    EXPECT_LT(at("a/: mode"), at("a/b/: xattrs"));
    EXPECT_LT(at("a/b/: xattrs"), at("a/b/mode.txt: mode"));
    const AttributeUpdate& folder = plan.AttributeUpdates[static_cast<std::size_t>(at("c/: time") - planned.begin())];
    EXPECT_EQ(folder.Kind, RowKind::Folder);
    EXPECT_EQ(folder.SourceTime, kTime);
    EXPECT_EQ(folder.DestinationTime, (FileTime{kTime.Seconds - 60, 0}));

    // Everything looked at on disk: the same updates.
    Compare();
    EXPECT_EQ(Describe(plan.AttributeUpdates), planned);

    // Put right on the destination after the scan: the folders read otherwise, are looked at again,
    // and need nothing.
    Scan();
    ASSERT_EQ(::chmod((destination / "a").c_str(), 02755), 0);
    ASSERT_EQ(::setxattr((destination / "a/b").c_str(), "user.note", "n", 1, 0), 0);
    SetTimes(destination / "a/b", kTime);
    Compare();
    EXPECT_THAT(Describe(plan.AttributeUpdates), ::testing::UnorderedElementsAre("a/b/mode.txt: mode", "c/: time"));
}

// With the options off nothing is compared; rows from texts (a content file) never are.
TEST_F(AttributePlanner, OptionsOffAndRowsFromTextsPlanNothing) {
    Write("mode.txt", "m");
    ASSERT_EQ(::chmod((source / "mode.txt").c_str(), 0600), 0);
    MatchRoots();
    settings.KeepAttributes = false;
    settings.KeepXattrs = false;
    Scan();
    Compare();
    EXPECT_THAT(plan.AttributeUpdates, IsEmpty());

    settings.KeepAttributes = true;
    sourceRows.Clear();
    destinationRows.Clear();
    sourceRows.AppendRow("mode.txt", "1", "14.11.2023 23:13:20");
    destinationRows.AppendRow("mode.txt", "1", "14.11.2023 23:13:20");
    Compare();
    EXPECT_THAT(plan.AttributeUpdates, IsEmpty());
}

// The destination root is compared too, first, as the folder "".
TEST_F(AttributePlanner, TheDestinationRootComesFirstAsTheEmptyPath) {
    Write("mode.txt", "m");
    ASSERT_EQ(::chmod((source / "mode.txt").c_str(), 0600), 0);
    MatchRoots();
    ASSERT_EQ(::chmod(destination.Path().c_str(), 0711), 0);
    Scan();
    Compare();
    EXPECT_THAT(Describe(plan.AttributeUpdates), ElementsAre(": mode", "mode.txt: mode"));
    EXPECT_EQ(plan.AttributeUpdates.front().Kind, RowKind::Folder);
    EXPECT_THAT(host.LastStatus(),
                MatchesRegex(R"(Analyze done\. \([0-9:]{8}\) - 2 entries differ in attributes only)"));
}

// A folder that reads otherwise than the scan listed it has its entries looked at again: a mode put
// right since the scan is no update.
TEST_F(AttributePlanner, AFolderChangedSinceTheScanIsLookedAtAgain) {
    Write("sub/mode.txt", "m");
    Write("other/mode.txt", "m");
    for (const char* path : {"sub/mode.txt", "other/mode.txt"}) ASSERT_EQ(::chmod((source / path).c_str(), 0600), 0);
    Scan();
    for (const char* path : {"sub/mode.txt", "other/mode.txt"})
        ASSERT_EQ(::chmod((destination / path).c_str(), 0600), 0);
    destination.WriteFile("sub/new.txt", "n");  // sub reads otherwise now; other does not

    Compare();
    // The folders' own times are the folders' business (sub's moved with the new file).
    std::vector<std::string> planned;
    for (const std::string& entry : Describe(plan.AttributeUpdates))
        if (!entry.starts_with(":") && entry.find("/:") == std::string::npos) planned.push_back(entry);
    EXPECT_THAT(planned, ElementsAre("other/mode.txt: mode")) << "the scan's answer stands where its folder does";
}

}  // namespace
}  // namespace vantro::engine::plan
