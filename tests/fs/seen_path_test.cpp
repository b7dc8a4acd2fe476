// The path a held folder has now, as the mount table's places are compared with it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "fs/tree_access.h"
#include "support/temp_folder.h"

namespace vantro::fs {
namespace {

using vantro::testing::TempFolder;

std::string RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    std::string text = resolved != nullptr ? resolved : "";
    ::free(resolved);
    return text;
}

TEST(SeenPath, FollowsTheHeldFolderAndHasNoneOnceItIsDeleted) {
    const TempFolder work;
    const std::string held = work.MakeFolder("held");
    Result<FolderHandle> folder = OpenRoot(held, FolderUse::Reach);
    ASSERT_TRUE(folder);

    Result<std::string> seen = SeenPathOf(folder.Value(), held);
    ASSERT_TRUE(seen) << seen.Error().Message();
    EXPECT_EQ(seen.Value(), RealPath(held));

    // Renamed after it was opened: the path the folder has now, not the one it was opened by.
    ASSERT_EQ(std::rename((work / "held").c_str(), (work / "moved").c_str()), 0);
    seen = SeenPathOf(folder.Value(), held);
    ASSERT_TRUE(seen) << seen.Error().Message();
    EXPECT_EQ(seen.Value(), RealPath(work / "moved"));

    // A deleted folder has only its old path with " (deleted)" after it, which names nothing.
    ASSERT_EQ(::rmdir((work / "moved").c_str()), 0);
    seen = SeenPathOf(folder.Value(), held);
    ASSERT_FALSE(seen);
    EXPECT_EQ(seen.Error().Code, ENOENT);
}

TEST(SeenPath, AFolderNamedAsIfDeletedKeepsItsPath) {
    const TempFolder work;
    const std::string named = work.MakeFolder("old (deleted)");
    Result<FolderHandle> folder = OpenRoot(named, FolderUse::Reach);
    ASSERT_TRUE(folder);
    const Result<std::string> seen = SeenPathOf(folder.Value(), named);
    ASSERT_TRUE(seen) << seen.Error().Message();
    EXPECT_EQ(seen.Value(), RealPath(named));
}

}  // namespace
}  // namespace vantro::fs
