#include "fs/mount_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantro::fs {
namespace {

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

class MountPointTable : public ::testing::TestWithParam<MountCase> {};

// The mount point is matched by the whole mount number and read with the kernel's escapes undone.
TEST_P(MountPointTable, FindsTheMountPointOfTheNumberedMount) {
    EXPECT_EQ(MountPointIn(kTable, GetParam().Id), GetParam().Point);
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountPointTable,
                         ::testing::Values(MountCase{"Root", 22, "/"},
                                           MountCase{"BindMountWithASpace", 123, "/mnt/my disk"},
                                           MountCase{"NotAPrefixOfAnother", 12, "/tmp"},
                                           MountCase{"BackslashAndTabLastLine", 40, "/back\\slash\ttab"},
                                           MountCase{"NotListed", 1, std::nullopt}),
                         [](const ::testing::TestParamInfo<MountCase>& row) { return std::string(row.param.Case); });

}  // namespace
}  // namespace vantro::fs
