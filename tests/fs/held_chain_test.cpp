/*
 * Walks relative paths below a held root folder one name at a time and checks which folder, or
 * which errno, comes out. A HeldChain starts from a root handle and hands back a pointer to the
 * folder reached, which is then passed with a single name to calls such as CreateFile and LookAt.
 * The tests change the tree through ordinary paths in between, to show that work goes by the
 * folder held and not by what its path names now. The last tests check the single-name calls and
 * the opening of the root on their own.
 */
#include "fs/held_chain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "fs/tree_access.h"
#include "support/temp_folder.h"

namespace vantro::fs {
namespace {

using vantro::testing::TempFolder;

// A failed open is recorded and an empty handle returned, because gtest's ASSERT macros cannot be
// used in a function that returns a value.
FolderHandle OpenedRoot(const std::string& path) {
    Result<FolderHandle> root = OpenRoot(path, FolderUse::Reach);
    EXPECT_TRUE(root.Ok()) << path;
    return root ? std::move(root.Value()) : FolderHandle();
}

// Folds success and failure into one number, so a table row can state either: 0 for a folder
// reached, otherwise the errno.
int CodeOf(const Result<const FolderHandle*>& reached) {
    return reached.Ok() ? 0 : reached.Error().Code;
}

TEST(HeldChain, ReachesRealFoldersOnlyNeverThroughALinkOrAFile) {
    const TempFolder root;
    const TempFolder outside;
    root.MakeFolder("real/deeper");
    root.WriteFile("file", "x");
    std::filesystem::create_directory_symlink(outside.Path(), root / "real/link");
    std::filesystem::create_symlink(outside / "nothing", root / "dangling");

    enum class Ask { ParentOf, FolderAt };
    struct Case {
        std::string Path;
        Ask What;
        MissingFolders Missing;
        int Error;  // 0 for a clear way
    };
    // The rows share one tree and run in order: real/missing/more must fail with ENOENT before the
    // next row creates it. ParentOf does not enter the last name, so real/link is fine there,
    // while FolderAt enters it and gives ELOOP. MissingFolders::Create makes only what is absent;
    // a link, a file or a dot name in the way is still an error.
    const Case cases[] = {
        {"real/deeper/new.txt", Ask::ParentOf, MissingFolders::Fail, 0},
        {"real/missing/more/new.txt", Ask::ParentOf, MissingFolders::Fail, ENOENT},
        {"real/missing/more/new.txt", Ask::ParentOf, MissingFolders::Create, 0},
        {"real/deeper/", Ask::FolderAt, MissingFolders::Fail, 0},
        {"new/folder/", Ask::FolderAt, MissingFolders::Fail, ENOENT},
        {"real/link", Ask::ParentOf, MissingFolders::Fail, 0},  // the link as an entry of its own
        {"dangling", Ask::ParentOf, MissingFolders::Fail, 0},
        {"real/link/new.txt", Ask::ParentOf, MissingFolders::Create, ELOOP},
        {"real/link/", Ask::FolderAt, MissingFolders::Create, ELOOP},
        {"real/link/sub/", Ask::FolderAt, MissingFolders::Create, ELOOP},
        {"dangling/new.txt", Ask::ParentOf, MissingFolders::Create, ELOOP},
        {"file/new.txt", Ask::ParentOf, MissingFolders::Create, ENOTDIR},
        {"file/", Ask::FolderAt, MissingFolders::Create, ENOTDIR},
        {"../x", Ask::ParentOf, MissingFolders::Create, EINVAL},
        {"real/./x", Ask::ParentOf, MissingFolders::Create, EINVAL},
    };
    const FolderHandle held = OpenedRoot(root.Path());
    for (const Case& c : cases) {
        // A new chain for each row, so that no folder reached for an earlier row can answer for
        // this one.
        HeldChain chain(held, root.Path());
        const Result<const FolderHandle*> reached =
            c.What == Ask::ParentOf ? chain.ParentOf(c.Path, c.Missing) : chain.FolderAt(c.Path, c.Missing);
        EXPECT_EQ(CodeOf(reached), c.Error) << c.Path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(root / "real/missing/more"));
    // The rows that ask to create folders beyond real/link must have made nothing in the link's
    // target.
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
}

TEST(HeldChain, AFolderSwappedForALinkAfterItWasReachedIsStillTheFolderReached) {
    const TempFolder root;
    const TempFolder outside;
    root.MakeFolder("sub");
    const FolderHandle held = OpenedRoot(root.Path());
    HeldChain chain(held, root.Path());
    // The result points to a handle and does not hold one, so its last use comes before
    // chain.Forget() below.
    const Result<const FolderHandle*> reached = chain.ParentOf("sub/new.txt", MissingFolders::Fail);
    ASSERT_TRUE(reached.Ok());

    // The handle follows the folder to its new name, moved, while the path sub now leads outside.
    // A file created by path would land in outside.
    std::filesystem::rename(root / "sub", root / "moved");
    std::filesystem::create_directory_symlink(outside.Path(), root / "sub");
    ASSERT_TRUE(CreateFile(*reached.Value(), "new.txt", 0600, "new.txt").Ok());

    EXPECT_TRUE(std::filesystem::exists(root / "moved/new.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
    // Asked again from fresh folders, the way now meets the link and is refused.
    chain.Forget();
    EXPECT_EQ(CodeOf(chain.ParentOf("sub/new.txt", MissingFolders::Fail)), ELOOP);
}

TEST(HeldChain, PathsLongerThanTheSystemLimitAreReached) {
    const TempFolder root;
    const std::string name(200, 'd');
    std::string relative;
    // 30 levels of 200 bytes: twice PATH_MAX; made one level at a time through the held folders.
    const FolderHandle held = OpenedRoot(root.Path());
    HeldChain chain(held, root.Path());
    // Each level adds 201 bytes with its slash, 6030 in all, above Linux's PATH_MAX of 4096, while
    // each name stays below the 255 bytes a component may have.
    for (int level = 0; level < 30; ++level) relative += name + "/";
    const Result<const FolderHandle*> made = chain.FolderAt(relative, MissingFolders::Create);
    ASSERT_TRUE(made.Ok()) << made.Error().Message();
    ASSERT_TRUE(CreateFile(*made.Value(), "deep.txt", 0600, "deep.txt").Ok());
    // A second chain has reached nothing yet, so with MissingFolders::Fail it must find every
    // level on disk.
    HeldChain again(held, root.Path());
    const Result<const FolderHandle*> parent = again.ParentOf(relative + "deep.txt", MissingFolders::Fail);
    ASSERT_TRUE(parent.Ok());
    const Result<EntryInfo> info = LookAt(*parent.Value(), "deep.txt", "deep.txt");
    ASSERT_TRUE(info.Ok());
    EXPECT_EQ(info->Kind, EntryKind::File);
}

TEST(TreeAccess, EveryNameHandedToTheSystemIsOneComponent) {
    const TempFolder root;
    root.WriteFile("sub/a.txt", "x");
    const FolderHandle held = OpenedRoot(root.Path());
    // The first name leads to a file that exists, so its refusal comes from the slash and not from
    // a missing entry. The last is built with its length, since as a C string it would end at the
    // NUL and pass as a.
    for (const std::string& name : {std::string("sub/a.txt"), std::string(), std::string("."), std::string(".."),
                                    std::string("/etc"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        const Result<EntryInfo> looked = LookAt(held, name, name);
        ASSERT_FALSE(looked.Ok());
        EXPECT_EQ(looked.Error().Code, EINVAL);
        EXPECT_EQ(CreateFolder(held, name, 0700, name).Error().Code, EINVAL);
        EXPECT_EQ(RemoveFile(held, name, name).Error().Code, EINVAL);
        EXPECT_FALSE(OpenFolder(held, name, FolderUse::Reach, name).Ok());
    }
    EXPECT_TRUE(std::filesystem::exists(root / "sub/a.txt"));
}

TEST(TreeAccess, ARootGivenAsALinkIsFollowedOnce) {
    const TempFolder real;
    const TempFolder links;
    real.MakeFolder("sub");
    std::filesystem::create_directory_symlink(real.Path(), links / "root");
    // Only the root may be a link; below it a chain gives ELOOP for one. The folder sub exists
    // only in real, so finding it shows the link was followed.
    const FolderHandle held = OpenedRoot(links / "root");
    const Result<EntryInfo> info = LookAt(held, "sub", "sub");
    ASSERT_TRUE(info.Ok());
    EXPECT_EQ(info->Kind, EntryKind::Folder);
}

}  // namespace
}  // namespace vantro::fs
