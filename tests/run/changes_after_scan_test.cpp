// Entries changed on disk after the scan read them and before the comparison reaches them: wherever
// their folder changed, they are planned as a fresh analyze plans them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scan/folder_scan.h"
#include "runner_fixture.h"
#include "support/param_name.h"

namespace vantro::synctest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

constexpr std::time_t kOld = 1500000000;

using Change = std::function<void(const testing::TempFolder& source, const testing::TempFolder& destination)>;

struct ChangeCase {
    const char* Name;
    Change Made;
    std::vector<std::string> Copied;   // the source rows planned
    std::vector<std::string> Deleted;  // the destination rows planned
    bool SizeAlone = false;            // without the date test
    // Options other than the fixture's, for the second listing's filters.
    std::function<void(SyncSettings&)> Options = nullptr;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.Name;
}

// Both trees alike: a file at the root and two folders of files, every time the same.
class ChangesAfterTheScan : public RunnerFixture {
protected:
    ChangesAfterTheScan() {
        settings.RemoveSlave = true;
        settings.CheckDate = true;
        settings.DateMode = 0;
        for (const testing::TempFolder* side : {&source, &destination}) {
            WriteFileAt(*side, "top.txt", "top", kOld);
            WriteFileAt(*side, "sub/a.txt", "alpha", kOld);
            WriteFileAt(*side, "sub/b.txt", "beta", kOld);
            WriteFileAt(*side, "other/c.txt", "gamma", kOld);
            // A change in the same clock tick as the tree's making would leave its folder's times as
            // they were; the folders' own times are put far back, so every change moves them.
            for (const char* folder : {"", "sub", "other"}) SetModificationTime(*side / folder, kOld);
        }
        // The pause between the scan and the comparison.
        steps.Scan = [this](JobContext& job, const Roots& roots) {
            ScanReport report = ScanFolders(job, roots);
            if (change_) change_(source, destination);
            return report;
        };
    }

    void Analyze() {
        ASSERT_EQ(Runner().StartAnalyze(Pair()).Outcome, StartOutcome::Started);
        Runner().Wait();
    }

    [[nodiscard]] static std::vector<std::string> Marked(const FolderCatalogue& rows) {
        std::vector<std::string> marked;
        for (const FileEntry& row : rows.Rows())
            if (row.Marked) marked.push_back(row.RelativePath);
        return marked;
    }

    Change change_;
};

class EachChange : public ChangesAfterTheScan, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(EachChange, IsPlannedAsAFreshAnalyzePlansTheScannedRows) {
    const ChangeCase& c = GetParam();
    if (c.SizeAlone) settings.CheckDate = false;
    if (c.Options) c.Options(settings);
    change_ = c.Made;
    Analyze();
    // The order of a folder listed again is its listing's.
    EXPECT_THAT(Marked(sourceRows), UnorderedElementsAreArray(c.Copied));
    EXPECT_THAT(Marked(destinationRows), UnorderedElementsAreArray(c.Deleted));
    // A change is no failure to read.
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("Not scanned")));
}

void Remove(const std::string& path) {
    std::filesystem::remove(path);
}

const ChangeCase kChanges[] = {
    {"a destination file deleted", [](auto&, auto& d) { Remove(d / "sub/a.txt"); }, {"sub/a.txt"}, {}},
    {"a destination file deleted at the root", [](auto&, auto& d) { Remove(d / "top.txt"); }, {"top.txt"}, {}},
    // The new name is in no catalogue: the next run deletes it.
    {"a destination file renamed",
     [](auto&, auto& d) { std::filesystem::rename(d / "sub/a.txt", d / "sub/z.txt"); },
     {"sub/a.txt"},
     {}},
    {"a source file re-timed by a new version put in its place",
     [](auto& s, auto&) {
         WriteFileAt(s, "sub/a.new", "alpha", kOld + 100);
         std::filesystem::rename(s / "sub/a.new", s / "sub/a.txt");
     },
     {"sub/a.txt"},
     {}},
    {"a source file deleted", [](auto& s, auto&) { Remove(s / "sub/a.txt"); }, {}, {"sub/a.txt"}, true},
    // In no catalogue: its changed folder is listed again, and it is planned as the scan had seen it.
    {"a source file added", [](auto& s, auto&) { WriteFileAt(s, "sub/new.txt", "new", kOld); }, {"sub/new.txt"}, {}},
    {"a source file added at the root",
     [](auto& s, auto&) { WriteFileAt(s, "new.txt", "new", kOld); },
     {"new.txt"},
     {}},
    {"a source file renamed",
     [](auto& s, auto&) { std::filesystem::rename(s / "sub/a.txt", s / "sub/z.txt"); },
     {"sub/z.txt"},
     {"sub/a.txt"},
     true},
    {"a source file moved to another folder",
     [](auto& s, auto&) { std::filesystem::rename(s / "other/c.txt", s / "sub/c.txt"); },
     {"sub/c.txt"},
     {"other/c.txt"},
     true},
    // A folder the scan never entered is walked whole, as the scan walks one.
    {"a source folder of folders made",
     [](auto& s, auto&) {
         WriteFileAt(s, "sub/new/one.txt", "one", kOld);
         WriteFileAt(s, "sub/new/deeper/two.txt", "two", kOld);
     },
     {"sub/new/one.txt", "sub/new/deeper/two.txt"},
     {}},
    {"a source folder renamed into another",
     [](auto& s, auto&) { std::filesystem::rename(s / "other", s / "sub/moved"); },
     {"sub/moved/c.txt"},
     {"other/c.txt"},
     true},
    // Listed again through the held folders: the link is a row of its own, never a way in.
    {"a source folder replaced by a link",
     [](auto& s, auto&) {
         std::filesystem::rename(s / "sub", s / "sub.old");
         std::filesystem::create_directory_symlink("other", s / "sub");
     },
     {"sub", "sub.old/a.txt", "sub.old/b.txt"},
     {"sub/a.txt", "sub/b.txt"},
     true},
    {"an empty source folder made while empty folders are kept",
     [](auto& s, auto&) { std::filesystem::create_directories(s / "sub/empty"); },
     {"sub/empty/"},
     {},
     false,
     [](SyncSettings& options) { options.EmptyFolders = true; }},
    // The rules of the scan hold for the entries listed again.
    {"a hidden source file added while hidden names are skipped",
     [](auto& s, auto&) { WriteFileAt(s, "sub/.new", "new", kOld); },
     {},
     {},
     false,
     [](SyncSettings& options) { options.SkipHidden = true; }},
    {"an excluded source file added",
     [](auto& s, auto&) {
         WriteFileAt(s, "sub/new.tmp", "new", kOld);
         WriteFileAt(s, "sub/kept.txt", "kept", kOld);
     },
     {"sub/kept.txt"},
     {},
     false,
     [](SyncSettings& options) { options.ExcludePatterns = {"*.tmp"}; }},
    {"a source file added that the name filter leaves out",
     [](auto& s, auto&) {
         WriteFileAt(s, "sub/new.txt", "new", kOld);
         WriteFileAt(s, "sub/new.dat", "new", kOld);
     },
     {"sub/new.txt"},
     {},
     false,
     [](SyncSettings& options) { options.Extension = ".txt"; }},
    {"an excluded source folder made",
     [](auto& s, auto&) { WriteFileAt(s, "sub/cache/x.txt", "x", kOld); },
     {},
     {},
     false,
     [](SyncSettings& options) { options.ExcludePatterns = {"sub/cache/"}; }},
    {"a source file added without adding",
     [](auto& s, auto&) { WriteFileAt(s, "sub/new.txt", "new", kOld); },
     {},
     {},
     false,
     [](SyncSettings& options) { options.AddMaster = false; }},
    // Never shown, so never deleted: only the scanned destination rows can go.
    {"a destination file added", [](auto&, auto& d) { WriteFileAt(d, "sub/extra.txt", "extra", kOld); }, {}, {}},
    // What is left to the next run: a file written in place leaves its folder as it was, so its row
    // still answers.
    {"a destination file rewritten in place",
     [](auto&, auto& d) { WriteFileAt(d, "other/c.txt", "gamma, longer", kOld); },
     {},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Changes, EachChange, ::testing::ValuesIn(kChanges), testing::NameFrom<&ChangeCase::Name>{});

// The sync itself restores what went missing after its scan, and the mirror is complete.
TEST_F(ChangesAfterTheScan, ASyncRestoresAFileDeletedAfterItsScan) {
    change_ = [](auto&, auto& d) { Remove(d / "sub/a.txt"); };
    Synchronize();
    EXPECT_EQ(Contents(destination / "sub/a.txt"), "alpha");
    change_ = nullptr;
    Analyze();
    EXPECT_THAT(Marked(sourceRows), IsEmpty());
    EXPECT_THAT(Marked(destinationRows), IsEmpty());
}

// A file added to the source after the scan comes with the same sync, and is in the scan's list of
// the activity log as the scan would have listed it.
TEST_F(ChangesAfterTheScan, ASyncCopiesAFileAddedAfterItsScan) {
    change_ = [](auto& s, auto&) { WriteFileAt(s, "sub/new.txt", "new", kOld); };
    Synchronize();
    EXPECT_EQ(Contents(destination / "sub/new.txt"), "new");
    const std::string activity = ActivityLog();
    const std::size_t again = activity.rfind("Master folder (");
    ASSERT_NE(again, std::string::npos);
    EXPECT_LT(activity.find("Slave folder ("), again);
    EXPECT_NE(activity.find("sub/new.txt\t3\t", again), std::string::npos) << activity;
    EXPECT_LT(again, activity.find("Result of folder check"));
    change_ = nullptr;
    Analyze();
    EXPECT_THAT(Marked(sourceRows), IsEmpty());
    EXPECT_THAT(Marked(destinationRows), IsEmpty());
}

// A destination file made after the scan was never shown: the sync leaves it, and the next run plans
// its deletion.
TEST_F(ChangesAfterTheScan, ASyncKeepsADestinationFileMadeAfterItsScan) {
    change_ = [](auto&, auto& d) { WriteFileAt(d, "sub/extra.txt", "extra", kOld); };
    Synchronize();
    EXPECT_EQ(Contents(destination / "sub/extra.txt"), "extra");
    change_ = nullptr;
    Analyze();
    EXPECT_THAT(Marked(destinationRows), ElementsAre("sub/extra.txt"));
}

}  // namespace
}  // namespace vantro::synctest
