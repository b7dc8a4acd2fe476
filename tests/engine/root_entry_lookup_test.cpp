#include "engine/root_entry_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace vantro {
namespace {

using vantro::testing::TempFolder;

// Whatever order the rows come in, each answer is the one a full-path lstat gives.
TEST(RootEntryLookup, AnswersAsLookAtOnTheWholePath) {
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
        const Result<EntryInfo> expected = LookAt(root / relative);
        const Result<EntryInfo> actual = lookup.Look(relative);
        ASSERT_EQ(actual.Ok(), expected.Ok());
        if (!expected.Ok()) {
            EXPECT_EQ(actual.Error().Code, expected.Error().Code);
            EXPECT_EQ(actual.Error().Path, root / relative);
            continue;
        }
        EXPECT_EQ(actual->Kind, expected->Kind);
        EXPECT_EQ(actual->Size, expected->Size);
        EXPECT_EQ(actual->ModificationTime.tv_sec, expected->ModificationTime.tv_sec);
        EXPECT_EQ(actual->ModificationTime.tv_nsec, expected->ModificationTime.tv_nsec);
        EXPECT_EQ(actual->Mode, expected->Mode);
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
}  // namespace vantro
