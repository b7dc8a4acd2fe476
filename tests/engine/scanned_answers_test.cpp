// The comparison that follows its scan takes the scanned rows for their entries; every plan it makes
// must be the one the lookups on disk make.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/plan/comparison_planner.h"
#include "engine/scan/folder_scan.h"
#include "fs/case_seam.h"
#include "fs/program_paths.h"
#include "support/param_name.h"
#include "support/run_world.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"

namespace vantro::engine {
namespace {

using vantro::testing::TempFolder;

// Sets access and modification time alike. With AT_SYMLINK_NOFOLLOW a link gets the time itself;
// without it the link's target would be dated instead. The function returns void because ASSERT_EQ
// needs that, and a failure leaves only this helper, not the test.
void SetTime(const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

constexpr std::time_t kTime = 1'560'592'800;  // 2019-06-15 10:00 UTC

// A file written with a fixed time, so both sides agree unless a case says otherwise.
void Put(const TempFolder& side, const std::string& relative, std::string_view content, std::time_t time = kTime) {
    // The time comes after the content, since writing the file moves it.
    SetTime(side.WriteFile(relative, content), time);
}

// The target is stored as written and not resolved, so a relative one leads to the entry of its
// own tree.
void Link(const TempFolder& side, const std::string& relative, const std::string& target) {
    std::filesystem::create_directories(std::filesystem::path(side / relative).parent_path());
    std::filesystem::create_symlink(target, side / relative);
    // Without this the two links would differ by the moment each was made.
    SetTime(side / relative, kTime);
}

// Two trees with one entry for each way a row's entry can stand on the other side.
void MakeTrees(const TempFolder& source, const TempFolder& destination) {
    // These stand alike on both sides, in content and in time. The hidden name and the log file
    // give the filters something to leave out, and the bytes \xff\xfe make a name that is not
    // valid UTF-8.
    for (const TempFolder* side : {&source, &destination}) {
        Put(*side, "same.txt", "same");
        Put(*side, "sub/deeper/same.txt", "deep");
        Put(*side, ".hidden", "dot");
        Put(*side, "note.log", "log");
        Put(*side, "bad\xff\xfename.txt", "bytes");
        Link(*side, "link", "same.txt");
        side->MakeFolder("empty");
    }
    // Six bytes against five at the same time, so the size alone differs.
    Put(source, "size.txt", "longer");
    Put(destination, "size.txt", "short");
    // Same size and content, with the destination an hour older, so the date alone differs.
    Put(source, "date.txt", "date");
    Put(destination, "date.txt", "date", kTime - 3600);
    // The smallest difference in whole seconds, with the source ahead.
    Put(source, "seconds.txt", "secs", kTime + 1);
    Put(destination, "seconds.txt", "secs");
    Put(source, "only-source.txt", "new");
    Put(destination, "only-destination.txt", "old");
    Put(destination, ".only-destination", "old");
    Put(destination, "changed.log", "old");
    Put(source, "changed.log", "newer");
    Put(destination, "sub/deeper/gone.txt", "gone");
    // Folders without content on one side only, for the variants that set EmptyFolders.
    source.MakeFolder("empty-source");
    destination.MakeFolder("empty-destination");
    // Kinds: file over link, link over file, folder over file, file over folder, other link target.
    Put(source, "file-or-link", "same");
    // This link leads to same.txt, which has the same four bytes and the same time as the source's
    // file, so a lookup that followed it would find no difference.
    Link(destination, "file-or-link", "same.txt");
    Link(source, "link-or-file", "same.txt");
    // The content is the text of the link's target, eight bytes either way, and the times agree,
    // so only the kind tells the two apart.
    Put(destination, "link-or-file", "same.txt");
    // The row for inside.txt has a parent that is a plain file on the other side, so its path
    // cannot exist there.
    Put(source, "folder-or-file/inside.txt", "in");
    Put(destination, "folder-or-file", "flat");
    Put(source, "file-or-folder", "flat");
    Put(destination, "file-or-folder/inside.txt", "in");
    Link(source, "target", "same.txt");
    // Both targets are eight characters long and both links have one time, so only reading the
    // targets shows that they differ.
    Link(destination, "target", "date.txt");
    // Letter case.
    Put(source, "Report.txt", "same");
    // Two different files where letter case counts, one and the same where it is ignored; content
    // and time agree, so the name is the only difference.
    Put(destination, "report.txt", "same");
    Put(source, "Docs/inside.txt", "in");
    Put(destination, "docs/inside.txt", "in");
}

// One set of settings to compare under. Configure changes what Analyze has set beforehand, and
// FoldDestination makes the destination's root count as a folder that ignores letter case.
struct Variant {
    const char* Name;
    std::function<void(SyncSettings&)> Configure;
    bool FoldDestination = false;
};

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.Name;
}

// Everything a comparison leaves behind that a person or the copy phase reads.
struct Plan {
    std::vector<std::string> SourceMarks;
    std::vector<std::string> DestinationMarks;
    // One value for each source row, marked or not, whereas Notes covers marked source rows only.
    std::vector<int> Reasons;
    std::vector<std::string> Notes;
    std::vector<vantro::testing::LogEntry> Log;
    int HeldBackCopies = 0;
    int HeldBackDeletions = 0;
};

// Each call of Analyze builds its trees anew in a RunWorld of its own, so the two plans have only
// the variant, the fixed times and the time zone in common.
class ScannedAnswers : public ::testing::TestWithParam<Variant> {
protected:
    // Analyze clears the folding folder itself; this covers a test that ends before it gets there,
    // as the setting does not belong to the world and would reach the next test.
    ~ScannedAnswers() override { fs::SetCaseFoldingFolder(std::nullopt); }

    enum class Answers { FromScan, FromDisk };

    Plan Analyze(Answers answers) {
        vantro::testing::RunWorld world;
        // Set before Configure, so a variant can still turn it off, as "size alone" does.
        world.settings.CheckDate = true;
        world.settings.DateMode = 0;
        GetParam().Configure(world.settings);
        MakeTrees(world.source, world.destination);
        if (GetParam().FoldDestination) {
            // The folder is named by its identity, which can be read only once the root is on
            // disk.
            const Result<EntryInfo> root = LookAt(world.destination.Path());
            // EXPECT and not ASSERT, since a fatal check cannot stand in a function that returns a
            // value.
            EXPECT_TRUE(root.Ok());
            fs::SetCaseFoldingFolder(root->Identity);
        }
        world.state.StopFlag = false;
        JobContext job = world.Job();
        const Roots roots{world.source.Path(), world.destination.Path()};
        ScanReport report = ScanFolders(job, roots);
        // Both ways run the scan, so its lines are dropped and only those of the comparison are
        // held against each other.
        world.log.Clear();
        // Without its scan's report (as a check again after it) the comparison looks at every entry on
        // disk; the plan still holds what that scan handed on.
        std::optional<ScanReport> handed;
        if (answers == Answers::FromScan) {
            handed = std::move(report);
        } else {
            world.plan.TakeFromScan(std::move(report));
        }
        CheckFolders(job, roots, std::move(handed), world.plan);
        // The next world has another destination root, so this identity must not outlast the
        // comparison it was set for.
        fs::SetCaseFoldingFolder(std::nullopt);

        Plan plan;
        for (const FileEntry& row : world.sourceRows.Rows()) {
            if (!row.Marked) continue;
            plan.SourceMarks.push_back(row.RelativePath);
            if (const std::optional<RowNote> note = world.plan.Notes.Find(row.RelativePath))
                plan.Notes.push_back(row.RelativePath + " " + std::to_string(static_cast<int>(note->What)) + " " +
                                     note->OtherPath);
        }
        for (const FileEntry& row : world.sourceRows.Rows())
            plan.Reasons.push_back(static_cast<int>(world.plan.Reasons.Of(row.RelativePath, row.Marked)));
        for (const FileEntry& row : world.destinationRows.Rows())
            if (row.Marked) plan.DestinationMarks.push_back(row.RelativePath);
        plan.Log = world.log.Entries();
        plan.HeldBackCopies = world.plan.HeldBackCopies;
        plan.HeldBackDeletions = world.plan.HeldBackDeletions;
        return plan;
    }

    // A fixed zone keeps local times independent of the machine: in June Berlin is two hours ahead
    // of UTC, so kTime reads 12:00 there.
    vantro::testing::ScopedTimeZone zone{"Europe/Berlin"};
};

TEST_P(ScannedAnswers, PlanTheSameAsTheLookupsOnDisk) {
    const Plan fromDisk = Analyze(Answers::FromDisk);
    const Plan fromScan = Analyze(Answers::FromScan);
    // Vectors are compared element by element, so the order of the rows counts as well as their
    // marks.
    EXPECT_EQ(fromScan.SourceMarks, fromDisk.SourceMarks);
    EXPECT_EQ(fromScan.DestinationMarks, fromDisk.DestinationMarks);
    EXPECT_EQ(fromScan.Reasons, fromDisk.Reasons);
    EXPECT_EQ(fromScan.Notes, fromDisk.Notes);
    EXPECT_EQ(fromScan.HeldBackCopies, fromDisk.HeldBackCopies);
    EXPECT_EQ(fromScan.HeldBackDeletions, fromDisk.HeldBackDeletions);
    // The loop below uses one index for both logs, so unequal lengths must end the test here.
    ASSERT_EQ(fromScan.Log.size(), fromDisk.Log.size());
    for (std::size_t i = 0; i < fromScan.Log.size(); ++i) {
        EXPECT_EQ(fromScan.Log[i].Text, fromDisk.Log[i].Text) << i;
        EXPECT_EQ(fromScan.Log[i].Target, fromDisk.Log[i].Target) << i;
    }
    // The fixture is worth comparing only where it plans something.
    EXPECT_FALSE(fromDisk.SourceMarks.empty() && fromDisk.DestinationMarks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ScannedAnswers,
    ::testing::Values(Variant{"size and date", [](SyncSettings&) {}},
                      Variant{"size alone", [](SyncSettings& s) { s.CheckDate = false; }},
                      Variant{"date alone, the source two minutes behind",
                              [](SyncSettings& s) {
                                  // With the size left out, size.txt has only its two equal times
                                  // to go by.
                                  s.CheckSize = false;
                                  s.DateMode = 3;
                              }},
                      Variant{"content",
                              [](SyncSettings& s) {
                                  // Comes on top of the date test that Analyze turned on.
                                  s.CheckContent = true;
                                  s.CompareMethod = 3;
                              }},
                      Variant{"empty folders", [](SyncSettings& s) { s.EmptyFolders = true; }},
                      Variant{"hidden names skipped", [](SyncSettings& s) { s.SkipHidden = true; }},
                      Variant{"name and extension filters",
                              [](SyncSettings& s) {
                                  s.Name = "e";
                                  s.Extension = ".txt";
                              }},
                      Variant{"exclude patterns",
                              [](SyncSettings& s) {
                                  // The first pattern names changed.log, which differs, and
                                  // note.log, which does not; the second names the folder that
                                  // holds gone.txt, a file of the destination only.
                                  s.ExcludePatterns = {"*.log", "deeper/"};
                              }},
                      Variant{"nothing added, nothing removed",
                              [](SyncSettings& s) {
                                  // Something must still be planned with both turned off, such as
                                  // a file that changed, or the last check of the test fails.
                                  s.AddMaster = false;
                                  s.RemoveSlave = false;
                              }},
                      Variant{"destination ignores letter case", [](SyncSettings& s) { s.EmptyFolders = true; }, true}),
    vantro::testing::NameFrom<&Variant::Name>{});

}  // namespace
}  // namespace vantro::engine
