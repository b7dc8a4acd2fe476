/*
 * Feeds hand-written mount tables to FindMountMeeting and checks whether, and at which folders, a
 * mount makes the source and destination trees share files. Each table row adds mounts to one base
 * layout of two disks, and may replace either root or leave it out. The answer is no meeting, a
 * meeting with a folder relative to each root, or CannotTell with a reason. A last test goes
 * through MountMeetingRefusal with real folders, where a meeting that can't be ruled out becomes
 * the text of a refusal.
 */
#include "engine/scan/mount_meeting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vantro::engine {
namespace {

using Kind = MountMeeting::Kind;

// The system disk 8:1 at "/" holds the source /data/src; the backup disk 8:17 at /backup holds the
// destination /backup/dst (its own /dst).
const std::vector<fs::MountEntry> kBase = {
    {22, 1, 8, 1, "/", "/"},
    {40, 22, 8, 17, "/", "/backup"},
};
// The number is the id of the mount that holds the root, the first value of a row in kBase; the
// path is the full one, mount point included. So /backup/dst on mount 40 is /dst on its disk.
const fs::HeldPlace kSource{22, "/data/src"};
const fs::HeldPlace kDestination{40, "/backup/dst"};

// Folders are relative to their own root, and an empty one means the root itself. For CannotTell
// they stay empty and are not compared.
struct Expected {
    Kind What;
    const char* SourceFolder = "";
    const char* DestinationFolder = "";
};

// Added goes on top of kBase. An empty Meeting expects that the trees don't meet, while an empty
// Source or Destination stands for a root that isn't held. The defaults let a row name only what
// differs.
struct MeetingCase {
    const char* Case;
    std::vector<fs::MountEntry> Added;
    std::optional<Expected> Meeting;
    std::optional<fs::HeldPlace> Source = kSource;
    std::optional<fs::HeldPlace> Destination = kDestination;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the object's raw
// bytes.
void PrintTo(const MeetingCase& c, std::ostream* out) {
    *out << c.Case;
}

class MountMeetingTable : public ::testing::TestWithParam<MeetingCase> {};

TEST_P(MountMeetingTable, FindsWhereTheTreesMeet) {
    std::vector<fs::MountEntry> table = kBase;
    table.insert(table.end(), GetParam().Added.begin(), GetParam().Added.end());
    const auto& source = GetParam().Source;
    const auto& destination = GetParam().Destination;
    // A root that isn't held is passed as a null pointer; the others point into the parameter,
    // which outlives the call.
    const std::optional<MountMeeting> met =
        FindMountMeeting(table, source ? &*source : nullptr, destination ? &*destination : nullptr);
    ASSERT_EQ(met.has_value(), GetParam().Meeting.has_value()) << (met ? met->Why : "");
    if (!met) return;
    EXPECT_EQ(met->What, GetParam().Meeting->What);
    // Only the presence of a reason is required here, so its wording can change without touching
    // the table.
    if (met->What == Kind::CannotTell) {
        EXPECT_FALSE(met->Why.empty());
    } else {
        EXPECT_EQ(met->SourceFolder, GetParam().Meeting->SourceFolder);
        EXPECT_EQ(met->DestinationFolder, GetParam().Meeting->DestinationFolder);
    }
}

// In SourceFolderInsideTheDestination, mount 50 shows /data/src/node_modules of disk 8:1 at
// /backup/dst/inner. The source is /data/src on that disk, which leaves node_modules on its side
// and inner on the other. Paths must match by whole names: /data/src-old is not below /data/src.
// Case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Mounts, MountMeetingTable,
    ::testing::Values(
        MeetingCase{"NoMountsBetween", {}, std::nullopt},
        MeetingCase{"TmpfsInsideTheDestination", {{50, 40, 0, 60, "/", "/backup/dst/cache"}}, std::nullopt},
        MeetingCase{"UnrelatedFolderOfTheSourceDiskInsideTheDestination",
                    {{50, 40, 8, 1, "/data/src-old", "/backup/dst/old"}},
                    std::nullopt},
        MeetingCase{"SourceFolderInsideTheDestination",
                    {{50, 40, 8, 1, "/data/src/node_modules", "/backup/dst/inner"}},
                    Expected{Kind::OneFolder, "node_modules", "inner"}},
        MeetingCase{"SourceRootInsideTheDestination",
                    {{50, 40, 8, 1, "/data/src", "/backup/dst/a/b"}},
                    Expected{Kind::OneFolder, "", "a/b"}},
        MeetingCase{"SourcesParentInsideTheDestination",
                    {{50, 40, 8, 1, "/data", "/backup/dst/all"}},
                    Expected{Kind::DestinationHoldsSource, "", "all"}},
        MeetingCase{"SourceFolderInsideATmpfsInsideTheDestination",
                    {{50, 40, 0, 60, "/", "/backup/dst/t"}, {51, 50, 8, 1, "/data/src/x", "/backup/dst/t/deep"}},
                    Expected{Kind::OneFolder, "x", "t/deep"}},
        MeetingCase{"DestinationFolderInsideTheSource",
                    {{50, 22, 8, 17, "/dst/keep", "/data/src/inner"}},
                    Expected{Kind::OneFolder, "inner", "keep"}},
        MeetingCase{"WholeBackupDiskInsideTheSource",
                    {{50, 22, 8, 17, "/", "/data/src/disk"}},
                    Expected{Kind::SourceHoldsDestination, "disk", ""}},
        MeetingCase{"DestinationRootIsASourceFolder",
                    {{50, 22, 8, 1, "/data/src/node_modules", "/mnt/dst"}},
                    Expected{Kind::OneFolder, "node_modules", ""},
                    kSource,
                    fs::HeldPlace{50, "/mnt/dst"}},
        MeetingCase{"SourceRootIsADestinationFolder",
                    {{50, 22, 8, 17, "/dst/sub", "/mnt/src"}},
                    Expected{Kind::OneFolder, "", "sub"},
                    fs::HeldPlace{50, "/mnt/src"}},
        // Roots nested on one mount are seen by their paths before any run; not this check's.
        MeetingCase{"RootsOnOneMountNested", {}, std::nullopt, kSource, fs::HeldPlace{22, "/data/src/backup"}},
        // What hangs on a mount over the destination's path is not reached from the folder held.
        MeetingCase{"MountedOverTheDestinationAfterItWasOpened",
                    {{50, 40, 0, 61, "/", "/backup/dst"}, {51, 50, 8, 1, "/data/src", "/backup/dst/in"}},
                    std::nullopt},
        MeetingCase{"DeletedFolderOfTheSourceDiskInsideTheDestination",
                    {{50, 40, 8, 1, "/data/old//deleted", "/backup/dst/gone"}},
                    Expected{Kind::CannotTell}},
        MeetingCase{"SourceUnknownAndAMountInsideTheDestination",
                    {{50, 40, 0, 60, "/", "/backup/dst/cache"}},
                    Expected{Kind::CannotTell},
                    std::nullopt},
        MeetingCase{"SourceUnknownNoMountInsideTheDestination", {}, std::nullopt, std::nullopt},
        MeetingCase{"DestinationsMountNotListed", {}, Expected{Kind::CannotTell}, kSource, fs::HeldPlace{99, "/x"}},
        MeetingCase{"SourceNotBelowItsMountsPoint", {}, Expected{Kind::CannotTell}, fs::HeldPlace{40, "/data/src"}},
        MeetingCase{
            "DestinationNotOpen", {{50, 22, 8, 17, "/", "/data/src/disk"}}, std::nullopt, kSource, std::nullopt}),
    [](const ::testing::TestParamInfo<MeetingCase>& row) { return std::string(row.param.Case); });

// On this machine's own mount table: two folders apart pass; a root deleted after the run opened it
// has no place to compare, which refuses rather than lets the run go ahead.
TEST(MountMeetingRefusal, ReadsTheTableAndCannotTellWhereARootHasNoPath) {
    const testing::TempFolder source;
    const testing::TempFolder work;
    const std::string destination = work.MakeFolder("destination");
    RunRoots roots;
    EXPECT_EQ(MountMeetingRefusal(roots, {source.Path(), destination}), std::nullopt);

    // The folder must be opened before it is removed: roots then still holds it, though no path
    // leads to it any more. rmdir needs it empty, as it is here.
    ASSERT_TRUE(roots.Open(destination));
    ASSERT_EQ(::rmdir(destination.c_str()), 0);
    const std::optional<std::string> refusal = MountMeetingRefusal(roots, {source.Path(), destination});
    ASSERT_TRUE(refusal);
    // The start and end are matched separately because the detail in the brackets between them is
    // left open.
    EXPECT_THAT(*refusal, ::testing::StartsWith("Refused: cannot tell whether a mount joins the source folder " +
                                                source.Path() + " and the destination folder " + destination +
                                                ": the destination folder has no path here ("));
    EXPECT_THAT(*refusal, ::testing::EndsWith("). Nothing was changed."));
}

}  // namespace
}  // namespace vantro::engine
