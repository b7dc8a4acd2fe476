/*
 * Checks how two folder walks are compared to find out whether one runs into the other. A
 * FolderIdentities collects folders by device and inode, each with its parent's index and its
 * name, from which the relative path is put together. FirstMeeting then takes one walk, the other
 * walk and the folders above the other root, and names the first folder of the walk that is found
 * among them.
 */
#include "engine/scan/folder_identities.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantro::engine {
namespace {

EntryIdentity Id(std::uint64_t device, std::uint64_t inode) {
    return {device, inode};
}

// A root and two levels below it: / (1), a/ (2), a/b/ (3), c/ (4), all on device 7.
FolderIdentities SmallTree(std::uint64_t device, std::uint64_t firstInode) {
    FolderIdentities tree;
    // Add returns the index of the new folder, which its children need as their parent, so a
    // parent has to be added before them. Indexes follow the order of the calls.
    const std::uint32_t root = tree.Add(Id(device, firstInode), FolderIdentities::kNoFolder, {});
    const std::uint32_t a = tree.Add(Id(device, firstInode + 1), root, "a");
    tree.Add(Id(device, firstInode + 2), a, "b");
    tree.Add(Id(device, firstInode + 3), root, "c");
    return tree;
}

TEST(FolderIdentities, EachFolderKnowsItsPathBelowTheRoot) {
    const FolderIdentities tree = SmallTree(7, 1);
    ASSERT_EQ(tree.Count(), 4u);
    EXPECT_EQ(tree.RelativePathOf(0), "");
    EXPECT_EQ(tree.RelativePathOf(1), "a/");
    EXPECT_EQ(tree.RelativePathOf(2), "a/b/");
    EXPECT_EQ(tree.RelativePathOf(3), "c/");
}

TEST(FolderIdentities, TheFirstFolderOfTheWalkThatTheOtherSideHasIsTheMeeting) {
    struct Case {
        const char* Name;
        std::vector<EntryIdentity> Walked;  // a chain: each folder below the one before
        std::vector<EntryIdentity> Above;
        std::optional<std::uint32_t> Folder;
        // Empty when the meeting is with a folder above the other root, which has no index in that
        // walk.
        std::optional<std::uint32_t> Other;
    };
    // Holds inodes 1 to 4 on device 7 under the indexes 0 to 3. In "the first one met says it" the
    // walk has inodes 10, 4 and 2: inode 4 at index 1 is met first, giving 1 and 3, and the later
    // inode 2 is not reported.
    const FolderIdentities other = SmallTree(7, 1);
    const Case cases[] = {
        {"apart", {Id(7, 10), Id(7, 11)}, {}, std::nullopt, std::nullopt},
        {"the same inode on another device is another folder", {Id(7, 10), Id(8, 2)}, {}, std::nullopt, std::nullopt},
        {"a folder of the other walk", {Id(7, 10), Id(7, 11), Id(7, 3)}, {}, 2u, 2u},
        {"the first one met says it", {Id(7, 10), Id(7, 4), Id(7, 2)}, {}, 1u, 3u},
        {"the other root", {Id(7, 10), Id(7, 1)}, {}, 1u, 0u},
        {"a folder above the other root", {Id(7, 10), Id(7, 99)}, {Id(7, 99)}, 1u, std::nullopt},
        {"folders without identity never meet", {Id(7, 10), Id(0, 0)}, {Id(0, 0)}, std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        FolderIdentities walked;
        std::uint32_t parent = FolderIdentities::kNoFolder;
        // The first folder is the root with an empty name; each later one hangs below the folder
        // just added.
        for (std::size_t at = 0; at < test.Walked.size(); ++at)
            parent = walked.Add(test.Walked[at], parent, at == 0 ? "" : "x");
        const std::optional<FolderMeeting> met = FirstMeeting(walked, other, test.Above);
        ASSERT_EQ(met.has_value(), test.Folder.has_value());
        // Leaves the cases that expect no meeting, as there is nothing to dereference.
        if (!met) continue;
        EXPECT_EQ(met->Folder, *test.Folder);
        EXPECT_EQ(met->Other, test.Other);
    }
}

}  // namespace
}  // namespace vantro::engine
