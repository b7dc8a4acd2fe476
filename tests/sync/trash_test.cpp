#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/file_operations.h"

namespace vantro {
namespace {

using testing::Exists;
using testing::InChild;
using testing::IsLink;
using testing::LinkTarget;
using testing::NamesIn;
using testing::ReadWholeFile;
using testing::StatOf;
using testing::TempFolder;
using Names = std::vector<std::string>;

constexpr int kWrongTrash = 250;

// Every trash call runs in a forked child of a test process that never touched GIO itself: GLib
// fixes the trash folder at its first use, and it must be the one of this test's isolated home.
class RecycleFileTest : public ::testing::Test {
protected:
    RecycleFileTest() : trash_(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash") {}

    // 0, or the errno of the failure.
    int Recycle(const std::string& path, WriteProtection protection) {
        return InChild([&] {
            if (HomeTrashFolder() != trash_) return kWrongTrash;
            const Status recycled = RecycleFile(path, protection);
            return recycled.Ok() ? 0 : std::min(recycled.Error().Code, kWrongTrash - 1);
        });
    }
    std::string Trashed(const std::string& name) const { return trash_ + "/files/" + name; }
    std::string Record(const std::string& name) const { return trash_ + "/info/" + name + ".trashinfo"; }

    testing::IsolatedHome home_;
    const std::string trash_;
    TempFolder folder_;
};

TEST_F(RecycleFileTest, MovesTheFileIntoTheHomeTrashWithARestoreRecord) {
    ASSERT_FALSE(Exists(trash_)) << "the trash is created when first needed";
    const std::string path = folder_.WriteFile("documents/doomed.txt", "keep me restorable");

    ASSERT_EQ(Recycle(path, WriteProtection::Respect), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadWholeFile(Trashed("doomed.txt")), "keep me restorable");
    const std::string record = ReadWholeFile(Record("doomed.txt"));
    EXPECT_NE(record.find("[Trash Info]"), std::string::npos) << record;
    EXPECT_NE(record.find("Path=" + path + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("DeletionDate="), std::string::npos) << record;
}

TEST_F(RecycleFileTest, KeepsBothOfTwoFilesWithTheSameName) {
    ASSERT_EQ(Recycle(folder_.WriteFile("a/same.txt", "first"), WriteProtection::Respect), 0);
    ASSERT_EQ(Recycle(folder_.WriteFile("b/same.txt", "second"), WriteProtection::Respect), 0);
    const Names trashed = NamesIn(trash_ + "/files");
    ASSERT_EQ(trashed.size(), 2u);
    Names contents;
    for (const std::string& name : trashed) contents.push_back(ReadWholeFile(Trashed(name)));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (Names{"first", "second"}));
}

TEST_F(RecycleFileTest, TrashesALinkItselfAndNotWhatItPointsTo) {
    const std::string target = folder_.WriteFile("target.txt", "stays");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);  // a protected target does not protect the link
    const std::string link = folder_ / "link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    ASSERT_EQ(Recycle(link, WriteProtection::Respect), 0);
    EXPECT_FALSE(Exists(link));
    EXPECT_TRUE(IsLink(Trashed("link")));
    EXPECT_EQ(LinkTarget(Trashed("link")), target);
    EXPECT_EQ(ReadWholeFile(target), "stays");
    EXPECT_EQ(NamesIn(trash_ + "/files"), (Names{"link"}));
}

TEST_F(RecycleFileTest, RespectsWriteProtectionUnlessIgnored) {
    const std::string path = folder_.WriteFile("protected.txt", "x");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    EXPECT_EQ(Recycle(path, WriteProtection::Respect), EACCES);
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(Trashed("protected.txt")));

    ASSERT_EQ(Recycle(path, WriteProtection::Ignore), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(StatOf(Trashed("protected.txt")).st_mode & 07777, 0644u);
}

TEST_F(RecycleFileTest, RefusesMissingEntriesAndFolders) {
    const std::string subfolder = folder_.MakeFolder("subfolder");
    folder_.WriteFile("subfolder/inside.txt", "x");
    EXPECT_EQ(Recycle(folder_ / "missing.txt", WriteProtection::Ignore), ENOENT);
    EXPECT_EQ(Recycle(folder_ / "subfolder", WriteProtection::Ignore), EISDIR);
    EXPECT_TRUE(Exists(folder_ / "subfolder/inside.txt"));
}

TEST_F(RecycleFileTest, TrashesANameThatIsNotUtf8) {
    const std::string name = "\xff-caf\xe9.txt";
    const std::string path = folder_.WriteFile(name, "bytes");
    ASSERT_EQ(Recycle(path, WriteProtection::Respect), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadWholeFile(Trashed(name)), "bytes");
    EXPECT_TRUE(Exists(Record(name)));
}

}  // namespace
}  // namespace vantro
