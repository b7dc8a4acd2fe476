/*
 * Checks how file times are compared when one side, such as a FAT volume, keeps them more coarsely
 * than the other. Part of the tests find a device's type in mount table text and sort a file
 * system into coarse, fine or unknown; for an unknown one, the times seen on its files decide. The
 * others build a DateTolerance from the two sides and the user's choice, then check the matching,
 * rounding and range limits that depend on it. The inputs are literal text and numbers, mostly
 * laid out as tables of cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/plan/date_tolerance.h"

namespace vantro::engine {
namespace {

// Laid out like /proc/self/mountinfo: major:minor is the third field, and a lone hyphen ends a run
// of optional fields that may be empty, as for 0:41, or hold two, as for 8:17. The type follows
// the hyphen, so it has no fixed column. A space in a path is written as \040, which keeps the
// fields countable. The last line makes a lookup that finds nothing pass over text that has no
// fields at all.
constexpr std::string_view kMountinfo =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "46 28 0:41 / /media/stick rw,nosuid,nodev,relatime - fuse.fusefat fusefat rw,user_id=0,group_id=0\n"
    "47 28 8:17 / /media/card rw,relatime shared:7 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
    "48 28 7:0 / /media/ex\\040fat rw,relatime - fuseblk /dev/loop0 rw,user_id=0\n"
    "49 28 259:1048575 / /media/big rw - msdos /dev/x rw\n"
    "garbage line without fields\n";

// The device number as glibc's makedev builds it from major and minor.
std::uint64_t Device(std::uint64_t major, std::uint64_t minor) {
    // Minor 1048575 is 0xfffff: its low 8 bits stay at the bottom, and the remaining 0xfff00 moves
    // up by 12 to 0xfff00000. That leaves bits 8 to 19 for the major, where 259 becomes 0x10300.
    return ((major & 0xfffU) << 8) | ((major & ~std::uint64_t{0xfff}) << 32) | (minor & 0xffU) |
           ((minor & ~std::uint64_t{0xff}) << 12);
}

TEST(MountTypeOf, FindsTheTypeByTheDevicesMajorAndMinor) {
    struct Case {
        std::uint64_t Device;
        std::optional<std::string> Type;
    };
    // 8:1 stands in no line, but its text is the beginning of 8:17, so a lookup that compared
    // prefixes would answer vfat for it.
    const Case cases[] = {
        {Device(259, 2), "ext4"},     {Device(0, 41), "fuse.fusefat"},
        {Device(8, 17), "vfat"},                                        // after two optional fields
        {Device(7, 0), "fuseblk"},    {Device(259, 1048575), "msdos"},  // a minor beyond 8 bits
        {Device(8, 1), std::nullopt}, {Device(41, 0), std::nullopt},    // major and minor are not interchangeable
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Device);
        EXPECT_EQ(MountTypeOf(kMountinfo, test.Device), test.Type);
    }
    // An empty table is an ordinary miss: the result is no type, which differs from a type with an
    // empty name.
    EXPECT_EQ(MountTypeOf("", Device(0, 41)), std::nullopt);
    EXPECT_EQ(MountTypeOf("46 28 0:41 / /m rw", Device(0, 41)), std::nullopt) << "no separator, no type";
}

TEST(IsFatMountType, KnowsTheKernelsAndFuseNames) {
    for (const char* type : {"vfat", "msdos", "fuse.fusefat", "fuse.fatfs"}) EXPECT_TRUE(IsFatMountType(type)) << type;
    // fuseblk does not say which file system is behind it, so the type alone is not enough to call
    // it FAT. The exFAT names are refused here although TimeKeepingOf below counts them as Fat, so
    // the two functions cannot share one list of names. fat32x shows that merely containing "fat"
    // does not count.
    for (const char* type : {"ext4", "fuseblk", "fuse.sshfs", "exfat", "fuse.exfat", "tmpfs", "fat32x", ""})
        EXPECT_FALSE(IsFatMountType(type)) << type;
}

// Times at the two ends of the range, whose difference does not fit in a signed 64-bit number.
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();

TEST(DatesMatchWithin, AllowsTheToleranceAndOnLocalTimeSidesOneHour) {
    const DateTolerance none{};
    const DateTolerance twoSeconds{2, false};
    // Differs from twoSeconds only in the second member, which also lets times one hour apart
    // match, as happens when a side stores local time and the clocks change.
    const DateTolerance fat{2, true};
    struct Case {
        std::int64_t Source;
        std::int64_t Destination;
        const DateTolerance& Tolerance;
        bool Expected;
    };
    // The tolerance applies around the hour as well: 100 and 3702 are 3602 seconds apart, an hour
    // and 2, and match, while 3703 makes it 3603 and fails. The pairs of kLeast and kMost guard
    // against overflow: a difference wrapped to 64 bits would come out as 1 or -1 and pass as
    // within two seconds.
    const Case cases[] = {
        {100, 100, none, true},       {101, 100, none, false},       {101, 100, twoSeconds, true},
        {100, 102, twoSeconds, true}, {100, 103, twoSeconds, false}, {3700, 100, twoSeconds, false},
        {3700, 100, fat, true},       {100, 3702, fat, true},        {100, 3703, fat, false},
        {-1, 1, twoSeconds, true},    {7300, 100, fat, false},  // two hours is a real change
        {kLeast, kMost, fat, false},  {kMost, kLeast, fat, false},   {kMost, kMost - 2, twoSeconds, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.Source) + " vs " + std::to_string(test.Destination));
        EXPECT_EQ(DatesMatchWithin(test.Source, test.Destination, test.Tolerance), test.Expected);
    }
}

TEST(NearestFatTime, MovesATimeOutsideTheRangeToItsNearestEnd) {
    constexpr std::int64_t k1960 = -305'121'600;
    // Moving a time to an end also drops its nanoseconds, here 123, while a time inside the range
    // keeps its 5 in the third check.
    EXPECT_TRUE(NearestFatTime({k1960, 123}) == (FileTime{kFatEarliestSeconds, 0}));
    EXPECT_TRUE(NearestFatTime({kFatEarliestSeconds - 1, 0}) == (FileTime{kFatEarliestSeconds, 0}));
    EXPECT_TRUE(NearestFatTime({1'700'000'000, 5}) == (FileTime{1'700'000'000, 5})) << "inside: as it is";
    EXPECT_TRUE(NearestFatTime({15'031'526'400, 0}) == (FileTime{kFatLatestSeconds, 0})) << "2446";
    EXPECT_TRUE(NearestFatTime({kLeast, 0}) == (FileTime{kFatEarliestSeconds, 0}));
    // Both ends are FAT times in the zones farthest apart: even seconds, 1980 and 2107 in local time.
    EXPECT_EQ(kFatEarliestSeconds % 2, 0);
    EXPECT_EQ(kFatLatestSeconds % 2, 0);
    // The earliest second is 315'576'000, when 1980 begins in the zone furthest behind, and the
    // latest is 4'354'768'798, when 2107 ends in the zone furthest ahead. Any time between them
    // has a local year from 1980 to 2107 in both zones; widening either end would lose that.
    EXPECT_EQ(kFatEarliestSeconds - 12 * 3600, 315'532'800) << "1980-01-01 00:00:00 at UTC-12";
    EXPECT_EQ(kFatLatestSeconds + 14 * 3600, 4'354'819'198) << "2107-12-31 23:59:58 at UTC+14";
}

// A copy to FAT of a time it cannot keep got the nearest one it keeps; the next comparison must take
// that for the source's time, and only on a FAT destination.
TEST(DatesMatch, OnAFatDestinationATimeOutsideItsRangeMatchesTheNearestEnd) {
    // With -1 the tolerance follows from the sides: both of these allow two seconds and an hour's
    // shift, but only the one with FAT as the destination moves far times to the range's ends.
    const DateTolerance fatDestination = ChooseDateTolerance(-1, false, true);
    const DateTolerance fatSource = ChooseDateTolerance(-1, true, false);
    // No seconds and no hour allowed, but the range still applies, which separates the moving of
    // far times from the tolerance.
    const DateTolerance exactFat{0, false, true};
    const DateTolerance none{};
    constexpr std::int64_t k1960 = -305'121'600;
    constexpr std::int64_t k1980June = 328'665'600;
    constexpr std::int64_t k2300 = 10'413'792'000;
    constexpr std::int64_t k2446 = 15'031'526'400;
    struct Case {
        const char* Name;
        FileTime Source;
        FileTime Destination;
        const DateTolerance& Tolerance;
        bool Expected;
    };
    // The source is first moved to the nearest end, then compared under the usual tolerance. For
    // 1960 the moved source equals the earliest second, so a destination 3600 later passes as an
    // hour's shift, but one 4 later is beyond the two seconds. The destination is not moved: with
    // the source at the earliest second and the destination in 1960, the answer is no.
    const Case cases[] = {
        {"1960 kept as 1980", {k1960, 123'456'789}, {kFatEarliestSeconds, 0}, fatDestination, true},
        {"2300 kept as 2107", {k2300, 0}, {kFatLatestSeconds, 0}, fatDestination, true},
        {"2446 kept as 2107", {k2446, 250'000'000}, {kFatLatestSeconds, 0}, fatDestination, true},
        {"kept, read back in summer time", {k1960, 0}, {kFatEarliestSeconds + 3600, 0}, fatDestination, true},
        {"kept, to the second", {k1960, 0}, {kFatEarliestSeconds, 0}, exactFat, true},
        {"the other end", {k2300, 0}, {kFatEarliestSeconds, 0}, fatDestination, false},
        {"beyond the tolerance of the end", {k1960, 0}, {kFatEarliestSeconds + 4, 0}, fatDestination, false},
        {"a time FAT keeps is no end", {k1980June, 0}, {kFatEarliestSeconds, 0}, fatDestination, false},
        {"the destination is not FAT", {k1960, 0}, {kFatEarliestSeconds, 0}, fatSource, false},
        {"nor here", {k1960, 0}, {kFatEarliestSeconds, 0}, none, false},
        {"the source at the end itself", {kFatEarliestSeconds, 0}, {k1960, 0}, fatDestination, false},
        {"equal far times", {k2446, 0}, {k2446, 0}, none, true},
        {"far times a second apart", {k2446, 0}, {k2446 + 1, 0}, none, false},
        {"the farthest", {kLeast, 0}, {kFatEarliestSeconds, 0}, fatDestination, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DatesMatch(test.Source, test.Destination, test.Tolerance), test.Expected) << test.Name;
}

TEST(RoundedToTolerance, RoundsDownToTheStepAlsoBefore1970) {
    const DateTolerance fat{2, true};
    EXPECT_EQ(RoundedToTolerance(101, fat), 100);
    EXPECT_EQ(RoundedToTolerance(100, fat), 100);
    // Division that truncates toward zero would give 0 here, which is later than the time itself;
    // rounding down gives -2.
    EXPECT_EQ(RoundedToTolerance(-1, fat), -2);
    EXPECT_EQ(RoundedToTolerance(101, DateTolerance{}), 101);
    EXPECT_EQ(RoundedToTolerance(101, DateTolerance{1, false}), 101);
    // The multiple of 3 below kLeast lies one under it and cannot be represented, so the lowest
    // value is returned as it is. Steps of 0 and 1, checked above, leave a time unchanged.
    EXPECT_EQ(RoundedToTolerance(kLeast, DateTolerance{3, false}), kLeast) << "nothing below the lowest";
}

TEST(ChooseDateTolerance, TwoSecondsForAFatSideUnlessTheUserChose) {
    // The first argument is the user's choice in seconds, with -1 for none; the flags say whether
    // the source and the destination are FAT.
    EXPECT_EQ(ChooseDateTolerance(-1, false, false).Seconds, 0);
    for (const auto& [source, destination] : {std::pair{true, false}, std::pair{false, true}}) {
        const DateTolerance found = ChooseDateTolerance(-1, source, destination);
        EXPECT_EQ(found.Seconds, 2);
        EXPECT_TRUE(found.HourShifts);
    }
    EXPECT_EQ(ChooseDateTolerance(0, true, true).Seconds, 0);
    EXPECT_FALSE(ChooseDateTolerance(0, true, true).HourShifts) << "0 is the plain comparison";
    EXPECT_EQ(ChooseDateTolerance(5, false, false).Seconds, 5);
    EXPECT_FALSE(ChooseDateTolerance(5, false, false).HourShifts) << "no side keeps local time";
    EXPECT_TRUE(ChooseDateTolerance(-1, false, true).DestinationFatRange);
    // A tolerance chosen by the user does not switch off the range: it depends on the destination
    // being FAT, with 5 seconds as much as with -1.
    EXPECT_TRUE(ChooseDateTolerance(5, false, true).DestinationFatRange);
    EXPECT_FALSE(ChooseDateTolerance(-1, true, false).DestinationFatRange) << "a FAT source keeps every time it has";
}

TEST(TimeEvidence, TwentyFilesOnEvenWholeSecondsLookCutToTwoSeconds) {
    TimeEvidence evidence;
    for (int file = 0; file < 19; ++file) evidence.See(IsEvenWholeSecond(FileTime{1'600'000'000, 0}));
    EXPECT_FALSE(evidence.LooksCutToTwoSeconds()) << "19 files are too few";
    // The twentieth file tips the answer, and its time before 1970 shows that negative even
    // seconds count too.
    evidence.See(IsEvenWholeSecond(FileTime{-2, 0}));
    EXPECT_TRUE(evidence.LooksCutToTwoSeconds());
    // A single finer time outweighs the twenty before it, since a file system that cuts to two
    // seconds could not have stored it.
    evidence.See(IsEvenWholeSecond(FileTime{1'600'000'000, 1}));  // one nanosecond
    EXPECT_FALSE(evidence.LooksCutToTwoSeconds());
    EXPECT_FALSE(IsEvenWholeSecond(FileTime{1'600'000'001, 0}));
    // In C++ the remainder of -1 by 2 is -1, so a test for a remainder of 1 would take this odd
    // second for an even one.
    EXPECT_FALSE(IsEvenWholeSecond(FileTime{-1, 0}));
    EXPECT_TRUE(IsEvenWholeSecond(FileTime{15'031'526'400, 0})) << "2446";
}

// The kernel's type decides; FUSE, and kernel types not known by number, are told by the mount table.
TEST(TimeKeepingOf, ByTheFileSystemsNumberAndForFuseByTheMountTable) {
    // This number only says that a program in user space serves the mount, so the type and source
    // must tell which one.
    constexpr std::uint64_t kFuse = 0x65735546;
    struct Case {
        std::uint64_t Magic;
        const char* Type;
        const char* Source;
        TimeKeeping Keeping;
    };
    // For FUSE the part after the dot decides, and the source is consulted only when the type is
    // plain "fuse": "fuse." has an empty subtype and stays Unknown even with fusefat as its
    // source. A number of 0 leaves the decision to the type from the table, so vfat gives Fat,
    // ext4 gives Fine and two empty texts give Unknown.
    const Case cases[] = {
        {0x4d44, "vfat", "/dev/sdb1", TimeKeeping::Fat},
        {0x4d44, "", "", TimeKeeping::Fat},  // the number alone: the table is read only when it does not tell
        {0x2011bab0, "exfat", "/dev/sdb1", TimeKeeping::Fat},
        {0xef53, "ext4", "/dev/sda1", TimeKeeping::Fine},
        {0x58465342, "xfs", "/dev/sda2", TimeKeeping::Fine},
        {0x9123683e, "btrfs", "/dev/sda3", TimeKeeping::Fine},
        {0x01021994, "tmpfs", "tmpfs", TimeKeeping::Fine},
        {0xf2f52010, "f2fs", "/dev/mmcblk0p1", TimeKeeping::Fine},
        {0x2fc12fc1, "zfs", "pool/home", TimeKeeping::Fine},
        {0x6969, "nfs4", "server:/export", TimeKeeping::Fine},
        {0xff534d42, "cifs", "//server/share", TimeKeeping::Fine},
        {kFuse, "fuse.fusefat", "fusefat", TimeKeeping::Fat},
        {kFuse, "fuse.exfat", "/dev/sdb1", TimeKeeping::Fat},
        {kFuse, "fuseblk.exfat", "/dev/sdb1", TimeKeeping::Fat},
        {kFuse, "fuse", "fusefat", TimeKeeping::Fat},  // no subtype, but the source names the program
        {kFuse, "fuseblk", "/dev/loop0", TimeKeeping::Unknown},
        {kFuse, "fuseblk", "", TimeKeeping::Unknown},
        {kFuse, "fuse", "fat@host:/files", TimeKeeping::Unknown},  // a host, not a program
        {kFuse, "fuse.sshfs", "u@host:/", TimeKeeping::Unknown},
        {kFuse, "fuse.", "fusefat", TimeKeeping::Unknown},
        {kFuse, "ext4", "/dev/sda1", TimeKeeping::Unknown},  // a FUSE program's own name is no kernel type
        {0x794c7630, "overlay", "overlay", TimeKeeping::Fine},
        {0x73717368, "squashfs", "/dev/loop1", TimeKeeping::Unknown},
        {0, "vfat", "/dev/sdb1", TimeKeeping::Fat},  // fstatfs failed: the table's type
        {0, "ext4", "/dev/sda1", TimeKeeping::Fine},
        {0, "", "", TimeKeeping::Unknown},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.Type) + " " + test.Source + " " + std::to_string(test.Magic));
        EXPECT_EQ(TimeKeepingOf(test.Magic, test.Type, test.Source), test.Keeping);
    }
}

// Files on even seconds make a side FAT only where its file system's type does not tell.
TEST(KeepsTwoSeconds, TheFilesTimesDecideOnlyForAnUnknownType) {
    TimeEvidence cut;
    for (int file = 0; file < 20; ++file) cut.See(true);
    // A copy of the twenty even files plus one that is not, so the two sets differ in exactly the
    // file that breaks the pattern.
    TimeEvidence fine = cut;
    fine.See(false);
    const TimeEvidence none;
    struct Case {
        TimeKeeping Keeping;
        const TimeEvidence* Times;
        bool TwoSeconds;
    };
    // A known type overrules the files in both directions: Fine stays fine with twenty even files,
    // and Fat stays coarse with a finer time among them. Unknown without any files is not coarse,
    // because no evidence is too little evidence.
    const Case cases[] = {
        {TimeKeeping::Fine, &cut, false},     {TimeKeeping::Fine, &fine, false},  {TimeKeeping::Fat, &none, true},
        {TimeKeeping::Fat, &fine, true},      {TimeKeeping::Unknown, &cut, true}, {TimeKeeping::Unknown, &fine, false},
        {TimeKeeping::Unknown, &none, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Keeping));
        EXPECT_EQ(KeepsTwoSeconds(test.Keeping, *test.Times), test.TwoSeconds) << test.Times->Files;
    }
}

}  // namespace
}  // namespace vantro::engine
