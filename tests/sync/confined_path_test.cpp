#include "sync/confined_path.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "sync_tree.h"

namespace vantro::synctest {
namespace {

TEST(RelativePathStaysInside, RefusesAbsolutePathsDotComponentsAndNulBytes) {
    struct Case {
        std::string Path;
        bool Inside;
    };
    const Case cases[] = {
        {"", true},
        {"a.txt", true},
        {"photos/2019/a.jpg", true},
        {"photos/empty/", true},
        {"..hidden/...dots", true},
        {"a//b", true},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"./a", false},
        {"a/./b", false},
        {"a/.", false},
        {std::string("a\0/../b", 7), false},
    };
    for (const Case& c : cases) EXPECT_EQ(RelativePathStaysInside(c.Path), c.Inside) << c.Path;
}

TEST(CheckConfinedPath, PassesRealFoldersAndMissingOnesButNoLinkOrFileOnTheWay) {
    testing::TempFolder root;
    testing::TempFolder outside;
    root.MakeFolder("real/deeper");
    root.WriteFile("file", "x");
    MakeLink(root, "real/link", outside.Path());
    MakeLink(root, "dangling", outside / "nothing");

    struct Case {
        std::string Path;
        WalkEnd End;
        int Error;  // 0 for a clear path
    };
    const Case cases[] = {
        {"real/deeper/new.txt", WalkEnd::BeforeLastComponent, 0},
        {"real/missing/more/new.txt", WalkEnd::BeforeLastComponent, 0},
        {"real/deeper/", WalkEnd::ThroughLastComponent, 0},
        {"new/folder/", WalkEnd::ThroughLastComponent, 0},
        {"real/link", WalkEnd::BeforeLastComponent, 0},  // the link as an entry of its own
        {"dangling", WalkEnd::BeforeLastComponent, 0},
        {"real/link/new.txt", WalkEnd::BeforeLastComponent, ELOOP},
        {"real/link/", WalkEnd::ThroughLastComponent, ELOOP},
        {"real/link/sub/", WalkEnd::ThroughLastComponent, ELOOP},
        {"dangling/new.txt", WalkEnd::BeforeLastComponent, ELOOP},
        {"file/new.txt", WalkEnd::BeforeLastComponent, ENOTDIR},
        {"file/", WalkEnd::ThroughLastComponent, ENOTDIR},
        {"../x", WalkEnd::BeforeLastComponent, EINVAL},
    };
    for (const Case& c : cases) {
        const Status status = CheckConfinedPath(root.Path(), c.Path, c.End);
        EXPECT_EQ(status.Ok() ? 0 : status.Error().Code, c.Error) << c.Path;
    }
    EXPECT_TRUE(Snapshot(outside.Path()).empty());
}

TEST(CheckConfinedPath, TheRootItselfMayBeALink) {
    testing::TempFolder real;
    testing::TempFolder links;
    real.MakeFolder("sub");
    const std::string linkedRoot = MakeLink(links, "root", real.Path()) + "/";

    EXPECT_TRUE(CheckConfinedPath(linkedRoot, "sub/a.txt", WalkEnd::BeforeLastComponent).Ok());
}

TEST(ConfinedRoot, ARootThatComesIntoBeingDuringTheRunIsCheckedFromThenOn) {
    testing::TempFolder parent;
    testing::TempFolder outside;
    ConfinedRoot root(parent / "new-root/");

    EXPECT_TRUE(root.Check("a/b.txt", WalkEnd::BeforeLastComponent).Ok());
    parent.MakeFolder("new-root");
    MakeLink(parent, "new-root/a", outside.Path());

    const Status status = root.Check("a/b.txt", WalkEnd::BeforeLastComponent);
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.Error().Code, ELOOP);
}

}  // namespace
}  // namespace vantro::synctest
