#include "engine/plan/root_entry_lookup.h"
#include "sync/file_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace vantro::engine {
namespace {

using vantro::testing::TempFolder;

}  // namespace

// What a full-path lstat gives, except that the tree never goes through a link: where a link or a
// file stands on the way, the entry is not in the tree.
Result<EntryInfo> LookAtInTree(const std::string& root, const std::string& relative) {
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        const Result<EntryInfo> folder = LookAt(root + relative.substr(0, slash));
        if (folder.Ok() && folder->Kind != EntryKind::Folder) return EntryInfo{};
    }
    return LookAt(root + relative);
}

namespace {

// Whatever order the rows come in, each answer is the one a full-path lstat gives, never through links.
TEST(RootEntryLookup, AnswersAsLookAtOnTheWholePathWithoutLinksOnTheWay) {
    const TempFolder root;
    root.WriteFile("a.txt", "12345");
    root.WriteFile("sub/b.txt", "123");
    root.WriteFile("sub/deeper/c.txt", "1");
    root.MakeFolder("sub/empty/");
    std::filesystem::create_directory_symlink("sub", root / "via-link");
    std::filesystem::create_symlink("nowhere", root / "dangling");
    std::filesystem::create_symlink("loop", root / "loop");
    const char* sequence[] = {"",
                              "a.txt",
                              "sub/b.txt",
                              "sub/missing.txt",
                              "sub/deeper/c.txt",
                              "sub/b.txt",
                              "sub/empty",
                              "sub",
                              "via-link",
                              "via-link/b.txt",
                              "dangling",
                              "dangling/x",
                              "a.txt/x",
                              "gone/x.txt",
                              "gone/y.txt",
                              "loop",
                              "loop/x",
                              "loop/y",
                              "a.txt"};
    RootEntryLookup lookup(root.Path());
    for (const char* relative : sequence) {
        SCOPED_TRACE(relative);
        const Result<EntryInfo> expected = LookAtInTree(root.Path(), relative);
        const Result<EntryInfo> actual = lookup.Look(relative);
        ASSERT_EQ(actual.Ok(), expected.Ok());
        if (!expected.Ok()) {
            EXPECT_EQ(actual.Error().Code, expected.Error().Code);
            EXPECT_EQ(actual.Error().Path, root / relative);
            continue;
        }
        EXPECT_EQ(actual->Kind, expected->Kind);
        EXPECT_EQ(actual->Size, expected->Size);
        EXPECT_TRUE(actual->ModificationTime == expected->ModificationTime);
        EXPECT_EQ(actual->Permissions, expected->Permissions);
    }
}

// Moving on to another folder drops what was learnt about the last one.
TEST(RootEntryLookup, LooksAgainAfterMovingToAnotherFolder) {
    const TempFolder root;
    RootEntryLookup lookup(root.Path());
    ASSERT_TRUE(lookup.Look("late/x.txt").Ok());
    EXPECT_EQ(lookup.Look("late/x.txt")->Kind, EntryKind::Missing);
    EXPECT_EQ(lookup.Look("other.txt")->Kind, EntryKind::Missing);
    root.WriteFile("late/x.txt", "x");
    EXPECT_EQ(lookup.Look("late/x.txt")->Kind, EntryKind::File);
}

}  // namespace
}  // namespace vantro::engine
