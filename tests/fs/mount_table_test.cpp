/*
 * Reads mount tables in the form of Linux's mountinfo and checks the questions answered from them:
 * where a numbered mount is, its type and options, and which mounts matter to a held folder. The
 * first half works on table text, through lookups by mount number and a parser that yields
 * entries. The second half works on the ready-made entries in kMounts: a held place, meaning a
 * mount number and a path, is turned into a path on the file system, the mounts reachable below it
 * are listed, and another mount's root is compared with such a path.
 */
#include "fs/mount_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/param_name.h"

namespace vantro::fs {
namespace {

// The doubled backslashes leave the kernel's octal escapes in the text: \040 is a space, \134 a
// backslash and \011 a tab. Mount 123 stands before 12, so a search by leading digits would stop
// at the wrong line. The last line has no newline and must still be read.
constexpr std::string_view kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "123 22 8:1 /home/u/data /mnt/my\\040disk rw,relatime - ext4 /dev/sda1 rw\n"
    "12 22 0:5 / /tmp rw - tmpfs tmpfs rw\n"
    "40 22 0:6 / /back\\134slash\\011tab rw - tmpfs tmpfs rw";

struct MountCase {
    const char* Case;
    std::uint64_t Id;
    std::optional<std::string> Point;
};

void PrintTo(const MountCase& c, std::ostream* out) {
    *out << c.Case;
}

class MountPointTable : public ::testing::TestWithParam<MountCase> {};

// The mount point is matched by the whole mount number and read with the kernel's escapes undone.
TEST_P(MountPointTable, FindsTheMountPointOfTheNumberedMount) {
    EXPECT_EQ(MountPointIn(kTable, GetParam().Id), GetParam().Point);
}

// Number 1 occurs in the table only as the parent of mount 22, so it must not be found as a mount
// of its own.
INSTANTIATE_TEST_SUITE_P(Mounts, MountPointTable,
                         ::testing::Values(MountCase{"Root", 22, "/"},
                                           MountCase{"BindMountWithASpace", 123, "/mnt/my disk"},
                                           MountCase{"NotAPrefixOfAnother", 12, "/tmp"},
                                           MountCase{"BackslashAndTabLastLine", 40, "/back\\slash\ttab"},
                                           MountCase{"NotListed", 1, std::nullopt}),
                         [](const ::testing::TestParamInfo<MountCase>& row) { return std::string(row.param.Case); });

// The type and source come after the separator, past any number of optional fields.
TEST(MountTypeIn, ReadsTheTypeAndSourceOfTheNumberedMount) {
    // An escape is exactly three octal digits, so \0400 reads as a space followed by 0. The number
    // 4 is asked for below because it occurs as master:4 and begins 46 and 48, yet numbers no
    // line.
    constexpr std::string_view table =
        "22 1 8:1 / / rw,relatime shared:1 master:4 - ext4 /dev/sda1 rw\n"
        "46 22 0:41 / /media/stick rw,nosuid - fuse.fusefat fusefat rw,user_id=0\n"
        "48 22 7:0 / /media/ex\\040fat rw - fuseblk /dev/loop\\0400 rw\n"
        "50 22 0:44 / /m rw\n";
    EXPECT_EQ(MountTypeIn(table, 22), (MountType{"ext4", "/dev/sda1"}));
    EXPECT_EQ(MountTypeIn(table, 46), (MountType{"fuse.fusefat", "fusefat"}));
    EXPECT_EQ(MountTypeIn(table, 48), (MountType{"fuseblk", "/dev/loop 0"}));
    EXPECT_EQ(MountTypeIn(table, 50), std::nullopt) << "no separator, no type";
    EXPECT_EQ(MountTypeIn(table, 4), std::nullopt) << "not listed";
}

// The mount's own options and the file system's, past the optional fields and the type and source.
TEST(MountOptionsIn, JoinsTheMountsAndTheFileSystemsOptions) {
    constexpr std::string_view table =
        "22 1 8:1 / / rw,relatime shared:1 master:4 - ext4 /dev/sda1 rw,errors=remount-ro\n"
        "46 22 8:17 / /media/stick rw,nosuid - vfat /dev/sdb1 rw,uid=1000,gid=1000,fmask=0022,quiet\n"
        "48 22 0:44 / /m rw - tmpfs tmpfs\n"
        "50 22 0:45 / /n rw\n";
    // The mount's options come first, then the file system's, joined by a comma without removing
    // doubles, hence rw twice. Mount 48 ends after its source and gets no trailing comma.
    EXPECT_EQ(MountOptionsIn(table, 22), "rw,relatime,rw,errors=remount-ro");
    EXPECT_EQ(MountOptionsIn(table, 46), "rw,nosuid,rw,uid=1000,gid=1000,fmask=0022,quiet");
    EXPECT_EQ(MountOptionsIn(table, 48), "rw") << "no options of the file system's own";
    EXPECT_EQ(MountOptionsIn(table, 50), std::nullopt) << "no separator";
    EXPECT_EQ(MountOptionsIn(table, 4), std::nullopt) << "not listed";
}

// A malformed line makes the whole table no answer: a mount left out could be the one that matters.
TEST(MountTableParse, ReadsEveryLineOrNone) {
    const std::optional<std::vector<MountEntry>> table = ParseMountTable(kTable);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 4u);
    const MountEntry& bind = (*table)[1];
    EXPECT_EQ(bind.Id, 123u);
    EXPECT_EQ(bind.Parent, 22u);
    EXPECT_EQ(bind.Major, 8u);
    EXPECT_EQ(bind.Minor, 1u);
    EXPECT_EQ(bind.Root, "/home/u/data");
    EXPECT_EQ(bind.Point, "/mnt/my disk");
    // Both are on device 8:1 though their roots and points differ, while the third entry is on
    // 0:5.
    EXPECT_TRUE(bind.SameFileSystem((*table)[0]));
    EXPECT_FALSE(bind.SameFileSystem((*table)[2]));

    // The first text opens with a good line, which must not be returned alone. The others lack the
    // colon in the device, have a letter for the parent number, or end before the mount point.
    for (const char* broken :
         {"22 1 8:1 / / rw\nnot a mount line\n", "22 1 81 / / rw\n", "22 x 8:1 / / rw\n", "22 1 8:1 /\n"})
        EXPECT_FALSE(ParseMountTable(broken)) << broken;
    // An empty table is an answer with no mounts, unlike a malformed one, which gives no value.
    EXPECT_EQ(ParseMountTable("")->size(), 0u);
}

// Below is compared only when Within is true; in the other rows it is a filler.
struct WithinCase {
    const char* Path;
    const char* Folder;
    bool Within;
    const char* Below;
};

void PrintTo(const WithinCase& c, std::ostream* out) {
    *out << c.Path << " in " << c.Folder;
}

class PathWithinTable : public ::testing::TestWithParam<WithinCase> {};

TEST_P(PathWithinTable, ComparesWholeNames) {
    EXPECT_EQ(PathWithin(GetParam().Path, GetParam().Folder), GetParam().Within);
    if (GetParam().Within) {
        EXPECT_EQ(PathBelow(GetParam().Path, GetParam().Folder), GetParam().Below);
    }
}

// /a/bc begins with the letters of /a/b but not with its whole name, so it is outside. The root
// already ends in a slash, so below it the rest starts right after that one: /a/b/c/d gives
// a/b/c/d.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathWithinTable,
    ::testing::Values(WithinCase{"/a/b", "/a/b", true, ""}, WithinCase{"/a/b/c", "/a/b", true, "c"},
                      WithinCase{"/a/bc", "/a/b", false, ""}, WithinCase{"/a", "/a/b", false, ""},
                      WithinCase{"/a/b/c/d", "/", true, "a/b/c/d"}, WithinCase{"/", "/", true, ""}),
    [](const ::testing::TestParamInfo<WithinCase>& row) {
        // These rows have no name of their own, and gtest accepts only unique names of letters,
        // digits and underscores, so one is made from the paths and the row's index.
        return testing::ParamName(std::string(row.param.Path) + " in " + row.param.Folder, row.index);
    });

// Disk 8:1 at "/"; its /srv/data bound at /mnt/data, a tmpfs inside that and a bind of /srv/x inside
// the tmpfs; /srv/y bound elsewhere; a tmpfs mounted over /mnt/data later, with a bind inside it; and
// a bind of a folder since deleted.
const std::vector<MountEntry> kMounts = {
    {22, 1, 8, 1, "/", "/"},
    {30, 22, 8, 1, "/srv/data", "/mnt/data"},
    {31, 30, 0, 40, "/", "/mnt/data/cache"},
    {32, 31, 8, 1, "/srv/x", "/mnt/data/cache/deep"},
    {33, 22, 8, 1, "/srv/y", "/mnt/other"},
    {34, 22, 0, 41, "/", "/mnt/data"},  // mounted over /mnt/data after the folder was held
    {35, 34, 8, 1, "/srv/z", "/mnt/data/under-cover"},
    {36, 22, 8, 1, "/srv/q//deleted", "/mnt/gone"},
};

struct PlaceCase {
    const char* Case;
    HeldPlace Held;
    std::optional<std::string> Path;  // on the file system
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.Case;
}

class PlaceTable : public ::testing::TestWithParam<PlaceCase> {};

// The part of the held path below the mount's point is appended to the mount's root. For mount 30,
// /mnt/data/a/b is a/b below /mnt/data, and with the root /srv/data that gives /srv/data/a/b.
TEST_P(PlaceTable, JoinsTheMountsRootAndThePathBelowItsPoint) {
    const std::optional<FileSystemPlace> place = PlaceOnFileSystem(kMounts, GetParam().Held);
    // Stops when just one side has a value, so the expected path is read below only if there is
    // one.
    ASSERT_EQ(place.has_value(), GetParam().Path.has_value());
    if (place) {
        EXPECT_EQ(place->Path, *GetParam().Path);
        EXPECT_EQ(place->Mount->Id, GetParam().Held.Mount);
    }
}

// When the root or the rest is empty of names, no slash is doubled or left over: mount 31 with
// root / gives /k, and mount 30 at its own point gives /srv/data. The last four rows have no
// place: an unknown number, a path that only shares letters with the mount point, a relative path,
// and a root marked as deleted.
INSTANTIATE_TEST_SUITE_P(Places, PlaceTable,
                         ::testing::Values(PlaceCase{"OnTheTopMount", {22, "/home/u"}, "/home/u"},
                                           PlaceCase{"TheTopItself", {22, "/"}, "/"},
                                           PlaceCase{"BindMountPoint", {30, "/mnt/data"}, "/srv/data"},
                                           PlaceCase{"BelowABindMount", {30, "/mnt/data/a/b"}, "/srv/data/a/b"},
                                           PlaceCase{"TmpfsBelow", {31, "/mnt/data/cache/k"}, "/k"},
                                           PlaceCase{"MountNotListed", {99, "/home/u"}, std::nullopt},
                                           PlaceCase{"PathElsewhereThanItsMount", {30, "/mnt/database"}, std::nullopt},
                                           PlaceCase{"RelativePath", {22, "home/u"}, std::nullopt},
                                           PlaceCase{"RootFieldOfADeletedFolder", {36, "/mnt/gone"}, std::nullopt}),
                         [](const ::testing::TestParamInfo<PlaceCase>& row) { return std::string(row.param.Case); });

struct InsideCase {
    const char* Case;
    HeldPlace Held;
    std::vector<std::uint64_t> Inside;
};

void PrintTo(const InsideCase& c, std::ostream* out) {
    *out << c.Case;
}

class MountsInsideTable : public ::testing::TestWithParam<InsideCase> {};

// A mount counts when its point is strictly below the held path and its parent is the held mount
// or a mount that itself counts. The path alone is not enough, because a mount may lie under
// another one that covers it.
TEST_P(MountsInsideTable, OnlyMountsAWalkFromTheHeldFolderReaches) {
    std::vector<std::uint64_t> inside;
    for (const MountEntry* mount : MountsInside(kMounts, GetParam().Held)) inside.push_back(mount->Id);
    // Comparing the vectors checks the order as well, which here is that of kMounts.
    EXPECT_EQ(inside, GetParam().Inside);
}

// From mount 30 at /mnt/data, 31 hangs on 30 and 32 on 31, so both count; 35 lies below the same
// path but hangs on 34, which hangs on 22. From mount 22 at /mnt/data nothing counts: 30 and 34
// sit at the folder itself, and 31, 32 and 35 are reached only through those two.
INSTANTIATE_TEST_SUITE_P(
    Mounts, MountsInsideTable,
    ::testing::Values(InsideCase{"NestedMountsBelowTheHeldBindMount", {30, "/mnt/data"}, {31, 32}},
                      InsideCase{"NotTheMountAtTheFolderItself", {30, "/mnt/data/cache"}, {}},
                      InsideCase{"InsideTheTmpfs", {31, "/mnt/data/cache"}, {32}},
                      InsideCase{"ASiblingPathIsNotInside", {22, "/mnt/dat"}, {}},
                      InsideCase{"FromTheTopEveryMountHangingOnIt", {22, "/mnt"}, {30, 31, 32, 33, 34, 35, 36}},
                      InsideCase{"TheMountOverTheHeldFolderHidesNothingFromIt", {22, "/mnt/data"}, {}},
                      InsideCase{"ButItsOwnMountsAreReachedThroughIt", {34, "/mnt/data"}, {35}}),
    [](const ::testing::TestParamInfo<InsideCase>& row) { return std::string(row.param.Case); });

struct OverlapCase {
    const char* Case;
    // Both numbers are positions, not mount numbers: 3 picks the entry with Id 32, and 7 the one
    // with Id 36.
    std::size_t Mount;  // index in kMounts
    std::size_t PlaceMount;
    const char* PlacePath;
    MountOverlap Overlap;
};

void PrintTo(const OverlapCase& c, std::ostream* out) {
    *out << c.Case;
}

class OverlapTable : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTable, ByFileSystemAndPath) {
    // The place points into kMounts, whose device it takes; the path is given directly and not
    // worked out by PlaceOnFileSystem.
    const FileSystemPlace place{&kMounts[GetParam().PlaceMount], GetParam().PlacePath};
    EXPECT_EQ(OverlapOf(kMounts[GetParam().Mount], place), GetParam().Overlap);
}

// Different devices are Apart whatever the paths. On one device, a root at or below the place's
// path is Within, as /srv/x is for /srv, and a root above it Holds, as /srv/data does for
// /srv/data/a. A deleted root can no longer be compared by path, so on the same device the answer
// is Unknown; on another device it is still Apart.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, OverlapTable,
    ::testing::Values(OverlapCase{"ShowsTheFolderItself", 3, 0, "/srv/x", MountOverlap::Within},
                      OverlapCase{"ShowsAPartOfTheFolder", 3, 0, "/srv", MountOverlap::Within},
                      OverlapCase{"ShowsMoreAroundTheFolder", 1, 0, "/srv/data/a", MountOverlap::Holds},
                      OverlapCase{"NamesAlike", 1, 0, "/srv/data2", MountOverlap::Apart},
                      OverlapCase{"AnotherFileSystem", 2, 0, "/", MountOverlap::Apart},
                      OverlapCase{"ATmpfsOfItsOwn", 2, 2, "/k", MountOverlap::Holds},
                      OverlapCase{"DeletedFolderSameFileSystem", 7, 0, "/home", MountOverlap::Unknown},
                      OverlapCase{"DeletedFolderElsewhere", 7, 2, "/", MountOverlap::Apart}),
    [](const ::testing::TestParamInfo<OverlapCase>& row) { return std::string(row.param.Case); });

}  // namespace
}  // namespace vantro::fs
