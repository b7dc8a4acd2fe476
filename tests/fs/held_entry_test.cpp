// An entry held for its attributes: every change lands on the entry held, whatever its name gives
// by the time the change is made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "fs/extended_attributes.h"
#include "fs/tree_access.h"
#include "support/temp_folder.h"

namespace vantro::fs {
namespace {

using vantro::testing::TempFolder;

// Uses lstat, so a link reports its own owner and mode and not its target's. If the call fails,
// the test is marked failed and a zeroed status comes back.
struct stat StatOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(HeldEntry, ChangesTheEntryHeldNotTheOneThatTookItsNameSince) {
    const TempFolder temp;
    std::ofstream(temp / "held") << "held";
    std::ofstream(temp / "other") << "other";
    // Both modes are set outright, so the umask has no say and the later 0600 and 0644 tell the
    // two files apart.
    ASSERT_EQ(::chmod((temp / "held").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((temp / "other").c_str(), 0644), 0);
    Result<FolderHandle> root = OpenRoot(temp.Path(), FolderUse::Reach);
    ASSERT_TRUE(root);
    Result<FileHandle> held = HoldEntry(root.Value(), "held", temp / "held");
    ASSERT_TRUE(held);
    // The held file moves away and another takes its name.
    ASSERT_EQ(std::rename((temp / "held").c_str(), (temp / "moved").c_str()), 0);
    // From here the held file is called moved, and the name held belongs to what was other. The
    // checks below read both paths to see which file changed.
    ASSERT_EQ(std::rename((temp / "other").c_str(), (temp / "held").c_str()), 0);

    ASSERT_TRUE(SetHeldPermissions(held.Value(), 0600, "held"));
    // Access and modification times differ only in their nanoseconds, 1 and 2, so swapping the two
    // arguments would show in st_mtim.
    ASSERT_TRUE(SetHeldTimes(held.Value(), FileTime{1500000000, 1}, FileTime{1500000000, 2}, "held"));
    // Giving the file to its present user needs no root; this line checks only that the call
    // succeeds on a held entry.
    ASSERT_TRUE(SetHeldOwner(held.Value(), ::geteuid(), ::getegid(), "held"));
    ASSERT_TRUE(SetHeldAttribute(held.Value(), {"user.held", "h"}, "held"));

    const struct stat moved = StatOf(temp / "moved");
    EXPECT_EQ(moved.st_mode & 07777, 0600u);
    EXPECT_EQ(moved.st_mtim.tv_nsec, 2);
    EXPECT_EQ(StatOf(temp / "held").st_mode & 07777, 0644u);
    EXPECT_NE(StatOf(temp / "held").st_mtim.tv_nsec, 2);
    // With size 0 getxattr copies nothing and returns the value's length, so a negative result
    // here means the attribute could not be read from the file now called held.
    EXPECT_LT(::getxattr((temp / "held").c_str(), "user.held", nullptr, 0), 0);
    const Result<ExtendedAttributes> read = ReadHeldAttributes(held.Value(), "held");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.Value(), (ExtendedAttributes{{"user.held", "h"}}));
    ASSERT_TRUE(RemoveHeldAttribute(held.Value(), "user.held", "held"));
    EXPECT_LT(::getxattr((temp / "moved").c_str(), "user.held", nullptr, 0), 0);
}

TEST(HeldEntry, ALinkIsHeldItselfAndItsOwnerIsItsOwn) {
    const TempFolder temp;
    std::ofstream(temp / "target") << "t";
    ASSERT_EQ(::symlink("target", (temp / "link").c_str()), 0);
    Result<FolderHandle> root = OpenRoot(temp.Path(), FolderUse::Reach);
    ASSERT_TRUE(root);
    Result<FileHandle> held = HoldEntry(root.Value(), "link", temp / "link");
    ASSERT_TRUE(held);
    // Asked before the root check, so the kind of the held entry is tested for ordinary users too.
    const Result<EntryInfo> info = LookAtFile(held.Value(), "link");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Kind, EntryKind::Link);
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
    ASSERT_TRUE(SetHeldOwner(held.Value(), 1234, 5678, "link"));
    EXPECT_EQ(StatOf(temp / "link").st_uid, 1234u);
    // Only root gets this far, and root created the target, so its owner must still be 0.
    EXPECT_EQ(StatOf(temp / "target").st_uid, 0u);
}

TEST(HeldFolder, PermissionsOwnerAndTimesOfAHeldFolder) {
    const TempFolder temp;
    const std::string sub = temp.MakeFolder("sub");
    Result<FolderHandle> root = OpenRoot(temp.Path(), FolderUse::Reach);
    ASSERT_TRUE(root);
    Result<FolderHandle> folder = OpenFolder(root.Value(), "sub", FolderUse::Reach, sub);
    ASSERT_TRUE(folder);
    // The mode includes the setgid bit and is set before the owner; the mask 07777 below keeps
    // that bit in the comparison, so losing it in the owner change would be noticed.
    ASSERT_TRUE(SetFolderPermissions(folder.Value(), 02751, sub));
    ASSERT_TRUE(SetFolderOwner(folder.Value(), ::geteuid(), ::getegid(), sub));
    ASSERT_TRUE(SetFolderTimes(folder.Value(), FileTime{1500000000, 0}, FileTime{1500000000, 7}, sub));
    const struct stat status = StatOf(sub);
    EXPECT_EQ(status.st_mode & 07777, 02751u);
    EXPECT_EQ(status.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(status.st_mtim.tv_nsec, 7);
}

}  // namespace
}  // namespace vantro::fs
