#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/date_tolerance.h"

namespace vantro {
namespace {

constexpr std::string_view kMountinfo =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "46 28 0:41 / /media/stick rw,nosuid,nodev,relatime - fuse.fusefat fusefat rw,user_id=0,group_id=0\n"
    "47 28 8:17 / /media/card rw,relatime shared:7 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
    "48 28 7:0 / /media/ex\\040fat rw,relatime - fuseblk /dev/loop0 rw,user_id=0\n"
    "49 28 259:1048575 / /media/big rw - msdos /dev/x rw\n"
    "garbage line without fields\n";

// The device number as glibc's makedev builds it from major and minor.
std::uint64_t Device(std::uint64_t major, std::uint64_t minor) {
    return ((major & 0xfffU) << 8) | ((major & ~std::uint64_t{0xfff}) << 32) | (minor & 0xffU) |
           ((minor & ~std::uint64_t{0xff}) << 12);
}

TEST(MountTypeOf, FindsTheTypeByTheDevicesMajorAndMinor) {
    struct Case {
        std::uint64_t Device;
        std::optional<std::string> Type;
    };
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
    EXPECT_EQ(MountTypeOf("", Device(0, 41)), std::nullopt);
    EXPECT_EQ(MountTypeOf("46 28 0:41 / /m rw", Device(0, 41)), std::nullopt) << "no separator, no type";
}

TEST(IsFatMountType, KnowsTheKernelsAndFuseNames) {
    for (const char* type : {"vfat", "msdos", "fuse.fusefat", "fuse.fatfs"}) EXPECT_TRUE(IsFatMountType(type)) << type;
    for (const char* type : {"ext4", "fuseblk", "fuse.sshfs", "exfat", "fuse.exfat", "tmpfs", "fat32x", ""})
        EXPECT_FALSE(IsFatMountType(type)) << type;
}

TEST(DatesMatchWithin, AllowsTheToleranceAndOnLocalTimeSidesOneHour) {
    const DateTolerance none{};
    const DateTolerance twoSeconds{2, false};
    const DateTolerance fat{2, true};
    struct Case {
        std::int64_t Source;
        std::int64_t Destination;
        const DateTolerance& Tolerance;
        bool Expected;
    };
    const Case cases[] = {
        {100, 100, none, true},       {101, 100, none, false},       {101, 100, twoSeconds, true},
        {100, 102, twoSeconds, true}, {100, 103, twoSeconds, false}, {3700, 100, twoSeconds, false},
        {3700, 100, fat, true},       {100, 3702, fat, true},        {100, 3703, fat, false},
        {-1, 1, twoSeconds, true},    {7300, 100, fat, false},  // two hours is a real change
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.Source) + " vs " + std::to_string(test.Destination));
        EXPECT_EQ(DatesMatchWithin(test.Source, test.Destination, test.Tolerance), test.Expected);
    }
}

TEST(RoundedToTolerance, RoundsDownToTheStepAlsoBefore1970) {
    const DateTolerance fat{2, true};
    EXPECT_EQ(RoundedToTolerance(101, fat), 100);
    EXPECT_EQ(RoundedToTolerance(100, fat), 100);
    EXPECT_EQ(RoundedToTolerance(-1, fat), -2);
    EXPECT_EQ(RoundedToTolerance(101, DateTolerance{}), 101);
    EXPECT_EQ(RoundedToTolerance(101, DateTolerance{1, false}), 101);
}

TEST(ChooseDateTolerance, TwoSecondsForAFatSideUnlessTheUserChose) {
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
}

TEST(TimeEvidence, TwentyFilesOnEvenWholeSecondsLookCutToTwoSeconds) {
    TimeEvidence evidence;
    for (int file = 0; file < 19; ++file) evidence.See(IsEvenWholeSecond(std::int64_t{1'600'000'000} * 1'000'000'000));
    EXPECT_FALSE(evidence.LooksCutToTwoSeconds()) << "19 files are too few";
    evidence.See(IsEvenWholeSecond(-2'000'000'000));
    EXPECT_TRUE(evidence.LooksCutToTwoSeconds());
    evidence.See(IsEvenWholeSecond(std::int64_t{1'600'000'000} * 1'000'000'000 + 1));  // one nanosecond
    EXPECT_FALSE(evidence.LooksCutToTwoSeconds());
    EXPECT_FALSE(IsEvenWholeSecond(std::int64_t{1'600'000'001} * 1'000'000'000));
    EXPECT_FALSE(IsEvenWholeSecond(-1'000'000'000));
}

}  // namespace
}  // namespace vantro
