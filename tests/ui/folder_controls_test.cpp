/*
 * Checks the data behind the folder controls without opening a window. FolderHistory keeps recent
 * folders with the latest first, FolderList keeps the rows in the order they were added, and the
 * browse functions turn a chosen or dropped path into the text of a folder field. Empty text is
 * never stored by either container, and a folder text ends with one separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ui/folder_browse.h"
#include "ui/folder_history.h"
#include "ui/folder_list.h"

namespace vantro::ui {
namespace {

using Entries = std::vector<std::string>;

TEST(FolderHistory, MostRecentFirstWithoutDuplicates) {
    FolderHistory history;
    history.Append("/a/");
    history.Append("/b/");
    history.Append("/c/");
    // Only the named entry moves; the others keep their relative order, so a, b, c becomes c, a,
    // b.
    history.MoveToTop("/c/");
    EXPECT_EQ(history.Entries(), (Entries{"/c/", "/a/", "/b/"}));
    history.MoveToTop("/new/");
    EXPECT_EQ(history.Entries(), (Entries{"/new/", "/c/", "/a/", "/b/"}));
    // Moving the entry that is already on top changes nothing, so the count stays at four.
    history.MoveToTop("/new/");
    EXPECT_EQ(history.Count(), 4u);
}

TEST(FolderHistory, LetterCaseMakesADifferentFolder) {
    FolderHistory history;
    history.MoveToTop("/Data/");
    history.MoveToTop("/data/");
    EXPECT_EQ(history.Entries(), (Entries{"/data/", "/Data/"}));
}

TEST(FolderHistory, RestoredDuplicatesStayUntilMovedAndEmptyTextIsIgnored) {
    FolderHistory history;
    history.Append("/a/");
    history.Append("/a/");
    history.MoveToTop("");
    EXPECT_EQ(history.Entries(), (Entries{"/a/", "/a/"}));
    // MoveToTop takes a single match and leaves the other copy, so two equal entries are still two
    // afterwards.
    history.MoveToTop("/a/");
    EXPECT_EQ(history.Entries(), (Entries{"/a/", "/a/"}));
    history.Clear();
    EXPECT_TRUE(history.Entries().empty());
}

TEST(FolderList, AddKeepsOrderAndDuplicatesButNotEmptyText) {
    FolderList list;
    EXPECT_TRUE(list.Add("/a/"));
    EXPECT_TRUE(list.Add("/a/"));
    EXPECT_FALSE(list.Add(""));
    EXPECT_TRUE(list.Add("/b/"));
    EXPECT_EQ(list.Rows(), (Entries{"/a/", "/a/", "/b/"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

TEST(FolderList, RemovesExactlyTheSelectedRows) {
    FolderList list;
    list.Assign({"/0/", "/1/", "/2/", "/3/", "/4/"});
    // The selection is unsorted, names row 3 twice and includes an index past the end. Indexes
    // mean rows as they were before the call. Removing them one at a time in this order would
    // shift the rows: after 3 and 0 are gone, index 1 would hit "/2/" instead of "/1/".
    const std::vector<std::size_t> selected{3, 0, 1, 3, 99};
    list.RemoveRows(selected);
    EXPECT_EQ(list.Rows(), (Entries{"/2/", "/4/"}));
}

TEST(FolderBrowse, ResultEndsWithOneSeparator) {
    EXPECT_EQ(BrowsedFolderText("/home/user/Photos"), "/home/user/Photos/");
    EXPECT_EQ(BrowsedFolderText("/home/user/Photos/"), "/home/user/Photos/");
    EXPECT_EQ(BrowsedFolderText("/"), "/");
    // Empty text must stay empty, since adding a separator would turn it into the root folder.
    EXPECT_EQ(BrowsedFolderText(""), "");
    EXPECT_TRUE(IsRootFolder("/"));
    EXPECT_FALSE(IsRootFolder("/home/"));
    EXPECT_FALSE(IsRootFolder(""));
}

TEST(FolderBrowse, StartsAtTheCurrentFolderOnlyWhenItExists) {
    const testing::TempFolder folder;
    const std::string existing = folder.MakeFolder("here");
    const std::string file = folder.WriteFile("file", "x");
    EXPECT_EQ(BrowseStartFolder(existing), existing);
    EXPECT_EQ(BrowseStartFolder(folder / "missing/"), "");
    // A path that exists but is a file gives no start folder, just like a missing one.
    EXPECT_EQ(BrowseStartFolder(file), "");
    EXPECT_EQ(BrowseStartFolder(""), "");
}

TEST(FolderBrowse, ADroppedPathBecomesTheTextOnlyWhenItIsAFolder) {
    const testing::TempFolder folder;
    const std::string existing = folder.MakeFolder("here");
    const std::string file = folder.WriteFile("job.vtrt", "x");
    // MakeFolder returns its path with a trailing separator. Removing it gives the other spelling
    // of the same folder, and both must produce the same text.
    std::string bare = existing;
    bare.pop_back();
    EXPECT_EQ(DroppedFolderText(bare), existing);
    EXPECT_EQ(DroppedFolderText(existing), existing);
    EXPECT_EQ(DroppedFolderText(file), "");
    EXPECT_EQ(DroppedFolderText(folder / "missing"), "");
    EXPECT_EQ(DroppedFolderText(""), "");
}

}  // namespace
}  // namespace vantro::ui
