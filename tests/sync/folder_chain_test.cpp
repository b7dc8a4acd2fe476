/*
 * Checks creating a chain of folders from a path and removing such a chain from the deepest folder
 * upwards. In both directions only the part before the last slash names folders, so a path may end
 * in a file name that is left out. Creation returns nothing and is judged by the disk alone, while
 * removal also returns a Status. The removal cases run in a fresh temporary folder and pass a
 * folder to keep, which bounds the climb.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/file_operations.h"

namespace vantro::sync {
namespace {

using testing::Exists;
using testing::NamesIn;
using testing::StatOf;
using testing::TempFolder;
using Names = std::vector<std::string>;

bool IsFolder(const std::string& path) {
    return S_ISDIR(StatOf(path).st_mode);
}

TEST(CreateFolderPath, CreatesEveryFolderBeforeASlash) {
    struct Case {
        const char* Existing;  // a folder made first, or ""
        const char* Path;
        Names Folders;     // what must be folders afterwards
        Names NotCreated;  // what must not exist
    };
    // The text after the last slash is never made: "a/b/c.txt" gives a and a/b, and "x" gives
    // nothing. Repeated slashes count as one.
    const Case cases[] = {
        {"", "a/b/", {"a", "a/b"}, {}},
        {"", "a/b/c.txt", {"a", "a/b"}, {"a/b/c.txt"}},
        {"a", "a/b/c/d/", {"a/b", "a/b/c", "a/b/c/d"}, {}},
        {"a/b", "a/b/", {"a/b"}, {}},
        {"", "a//b///c/", {"a", "a/b", "a/b/c"}, {}},
        {"", "a\\b/c", {"a\\b"}, {"a", "a\\b/c"}},  // a backslash is part of a name
        {"", "x", {}, {"x"}},
    };
    for (const Case& c : cases) {
        const TempFolder folder;
        if (*c.Existing != '\0') folder.MakeFolder(c.Existing);
        CreateFolderPath(folder / c.Path);
        for (const std::string& name : c.Folders) EXPECT_TRUE(IsFolder(folder / name)) << c.Path << ": " << name;
        for (const std::string& name : c.NotCreated) EXPECT_FALSE(Exists(folder / name)) << c.Path << ": " << name;
    }
}

TEST(CreateFolderPath, StopsQuietlyAtAFileInTheWay) {
    const TempFolder folder;
    folder.WriteFile("f", "a file where a folder would go");
    CreateFolderPath(folder / "f/x/y/");
    // Only the unchanged listing can show the outcome, as CreateFolderPath gives no result to
    // check.
    EXPECT_EQ(NamesIn(folder.Path()), (Names{"f"}));
    CreateFolderPath("/");  // the root is never created
    CreateFolderPath("");
}

TEST(RemoveFolders, WalksFromTheDeepestFolderUp) {
    struct Case {
        const char* Name;
        Names Folders;  // made first, relative to the temporary root
        Names Files;
        const char* Path;
        FolderScope Scope;
        const char* Keep;  // relative; the temporary root itself is always kept
        bool Succeeds;
        Names Remaining;  // every entry left under the root, files and folders
    };
    // A failed removal does not end the climb by itself: in the last case a/b is missing, yet the
    // empty a is still removed, and the result stays a failure. A kept folder is different: it
    // ends the climb without counting as a failure, so "r/" with itself kept succeeds untouched.
    const Case cases[] = {
        {"empty chain, all ancestors", {"a/b"}, {}, "a/b/", FolderScope::AllAncestors, "", true, {}},
        {"sibling file stops the climb",
         {"a/b"},
         {"a/other.txt"},
         "a/b/",
         FolderScope::AllAncestors,
         "",
         false,
         {"a", "a/other.txt"}},
        {"deepest only", {"a/b"}, {}, "a/b/", FolderScope::DeepestOnly, "", true, {"a"}},
        {"deepest only, not empty",
         {"a/b"},
         {"a/b/f"},
         "a/b/",
         FolderScope::DeepestOnly,
         "",
         false,
         {"a", "a/b", "a/b/f"}},
        {"parent of a deleted file", {"a/b"}, {}, "a/b/gone.txt", FolderScope::AllAncestors, "", true, {}},
        {"kept folder stays", {"r/a/b"}, {}, "r/a/b/", FolderScope::AllAncestors, "r/", true, {"r"}},
        {"kept without slash", {"r/a/b"}, {}, "r/a/b/", FolderScope::AllAncestors, "r", true, {"r"}},
        {"kept deepest is not tried", {"r"}, {}, "r/", FolderScope::DeepestOnly, "r/", true, {"r"}},
        {"name sharing a prefix is not kept",
         {"ro/a", "root"},
         {},
         "ro/a/",
         FolderScope::AllAncestors,
         "root/",
         true,
         {"root"}},
        {"missing folder", {}, {}, "x/", FolderScope::DeepestOnly, "", false, {}},
        {"missing deepest, empty parent", {"a"}, {}, "a/b/", FolderScope::AllAncestors, "", false, {}},
    };
    for (const Case& c : cases) {
        const TempFolder folder;
        for (const std::string& name : c.Folders) folder.MakeFolder(name);
        // Files come after the folders because they are placed inside them.
        for (const std::string& name : c.Files) folder.WriteFile(name, "x");
        // Everything at and above the temporary root stays, as a destination root would.
        const std::string keep = *c.Keep != '\0' ? folder / c.Keep : folder.Path();

        const Status removed = RemoveFolders(folder / c.Path, c.Scope, keep);
        EXPECT_EQ(removed.Ok(), c.Succeeds) << c.Name;
        Names remaining;
        for (const std::string& name : c.Folders) {
            // Checks a folder and each of its ancestors: "r/a/b", then "r/a", then "r". The break
            // has to come before the loop's erase, since rfind finds no slash in "r" and erasing
            // from npos throws.
            for (std::string prefix = name;; prefix.erase(prefix.rfind('/'))) {
                if (Exists(folder / prefix)) remaining.push_back(prefix);
                if (prefix.find('/') == std::string::npos) break;
            }
        }
        for (const std::string& name : c.Files)
            if (Exists(folder / name)) remaining.push_back(name);
        // Folders with a common parent would add it once each, and Remaining is written in sorted
        // order, so the list is sorted and its duplicates dropped before comparing.
        std::sort(remaining.begin(), remaining.end());
        remaining.erase(std::unique(remaining.begin(), remaining.end()), remaining.end());
        EXPECT_EQ(remaining, c.Remaining) << c.Name;
        EXPECT_TRUE(IsFolder(folder.Path())) << c.Name;
    }
}

TEST(RemoveFolders, ReportsTheFirstFailedRemoval) {
    const TempFolder folder;
    folder.WriteFile("a/b/f", "x");
    const Status removed = RemoveFolders(folder / "a/b/", FolderScope::AllAncestors, folder.Path());
    ASSERT_FALSE(removed.Ok());
    // Removing "a" would fail as well, because it still holds b; the path below shows that the
    // deepest failure is the one reported, without its trailing slash.
    EXPECT_EQ(removed.Error().Code, ENOTEMPTY);
    EXPECT_EQ(removed.Error().Operation, "rmdir");
    EXPECT_EQ(removed.Error().Path, folder / "a/b");
}

TEST(RemoveFolders, NeverTriesTheRoot) {
    // Nothing before a "/" but the root: nothing is tried, so nothing fails.
    EXPECT_TRUE(RemoveFolders("/", FolderScope::AllAncestors).Ok());
    // The name after the last slash is not a folder to remove, which leaves only the root before
    // it.
    EXPECT_TRUE(RemoveFolders("/file", FolderScope::AllAncestors).Ok());
}

}  // namespace
}  // namespace vantro::sync
