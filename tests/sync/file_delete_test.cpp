/*
 * Checks deleting and renaming single entries against a real file system, in a temporary folder
 * made for each test. The tests write entries, set permission bits where they matter, call the
 * operation, then compare both the returned Status and what is left on disk. Failures are compared
 * by errno code, and in the deletion tests by path too, because a refused operation has to say
 * what stopped it and leave the entry alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/path_operations.h"
#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/file_operations.h"

namespace vantro::sync {
namespace {

using testing::Exists;
using testing::ReadWholeFile;
using testing::StatOf;
using testing::TempFolder;

class FileDelete : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(FileDelete, ShellDeleteRespectsWriteProtectionUnlessIgnored) {
    struct Case {
        mode_t Bits;
        WriteProtection Protection;
        bool Deleted;
    };
    // Respect goes by the owner's write bit: 0644 has it (6 = 4 + 2), 0444 and 0000 lack it, and
    // so does 0577 (5 = 4 + 1), although group and others have 7 there.
    const Case cases[] = {
        {0644, WriteProtection::Respect, true},  {0644, WriteProtection::Ignore, true},
        {0444, WriteProtection::Respect, false}, {0444, WriteProtection::Ignore, true},
        {0000, WriteProtection::Respect, false}, {0000, WriteProtection::Ignore, true},
        {0577, WriteProtection::Respect, false},  // others may write, the owner may not
    };
    for (const Case& c : cases) {
        // The same name is used in every round, so the loop ends by unlinking whatever a refused
        // deletion left; a remaining 0444 file could block the next write.
        const std::string path = folder_.WriteFile("file.txt", "content");
        ASSERT_EQ(::chmod(path.c_str(), c.Bits), 0);
        const Status deleted = ShellDeleteFile(path, c.Protection);
        EXPECT_EQ(deleted.Ok(), c.Deleted) << std::oct << c.Bits;
        EXPECT_EQ(Exists(path), !c.Deleted) << std::oct << c.Bits;
        if (!c.Deleted) {
            EXPECT_EQ(deleted.Error().Code, EACCES);
            EXPECT_EQ(deleted.Error().Path, path);
            // The mask drops the file type from st_mode and keeps the permission bits, so a
            // refusal that had first made the file writable would show here.
            EXPECT_EQ(StatOf(path).st_mode & 07777, c.Bits) << "a refused file is left as it was";
        }
        ::unlink(path.c_str());
    }
}

TEST_F(FileDelete, DeletesALinkAndNeverWhatItPointsTo) {
    // The target is write-protected: the link itself is not, and the target's bits stay.
    const std::string target = folder_.WriteFile("target.txt", "survives");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const std::string folderTarget = folder_.MakeFolder("folder");
    folder_.WriteFile("folder/inside.txt", "survives too");

    // The lambda returns a string, so it has to use EXPECT_EQ: ASSERT_EQ contains a plain return
    // and would not compile here.
    const auto link = [&](const char* name, const std::string& to) {
        const std::string path = folder_ / name;
        EXPECT_EQ(::symlink(to.c_str(), path.c_str()), 0);
        return path;
    };
    EXPECT_TRUE(ShellDeleteFile(link("a", target), WriteProtection::Respect).Ok());
    EXPECT_TRUE(ShellDeleteFile(link("b", target), WriteProtection::Ignore).Ok());
    EXPECT_TRUE(DeleteFileDirect(link("c", target)).Ok());
    EXPECT_TRUE(ShellDeleteFile(link("d", folderTarget), WriteProtection::Ignore).Ok());
    // Nothing named "dangling" exists, so a deletion that looked through the link would fail
    // instead of removing it.
    EXPECT_TRUE(DeleteFileDirect(link("e", "dangling")).Ok());

    for (const char* name : {"a", "b", "c", "d", "e"}) EXPECT_FALSE(Exists(folder_ / name)) << name;
    EXPECT_EQ(ReadWholeFile(target), "survives");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0444u);
    EXPECT_EQ(ReadWholeFile(folder_ / "folder/inside.txt"), "survives too");
}

TEST_F(FileDelete, MakeWritableAddsOwnerWriteAndLeavesLinksAlone) {
    const std::string file = folder_.WriteFile("file.txt", "x");
    ASSERT_EQ(::chmod(file.c_str(), 0440), 0);
    testing::MakeWritable(file);
    // 0440 with the owner's write bit 0200 added gives 0640; the group's bits stay as they were.
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);

    const std::string target = folder_.WriteFile("target.txt", "x");
    ASSERT_EQ(::chmod(target.c_str(), 0400), 0);
    ASSERT_EQ(::symlink(target.c_str(), (folder_ / "link").c_str()), 0);
    testing::MakeWritable(folder_ / "link");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0400u);
    testing::MakeWritable(folder_ / "missing");  // nothing to do, nothing to report
}

TEST_F(FileDelete, ReportsWhatCouldNotBeDeleted) {
    const std::string subfolder = folder_.MakeFolder("subfolder");
    struct Case {
        std::string Path;
        int Code;
    };
    for (const Case& c : {Case{folder_ / "missing", ENOENT}, Case{folder_ / "subfolder", EISDIR}}) {
        // Both deletions run while this list is built, before the first check. The second call can
        // report the same code only if the first left the entry as it was.
        for (const Status& deleted : {DeleteFileDirect(c.Path), ShellDeleteFile(c.Path, WriteProtection::Ignore)}) {
            ASSERT_FALSE(deleted.Ok()) << c.Path;
            EXPECT_EQ(deleted.Error().Code, c.Code) << c.Path;
            EXPECT_EQ(deleted.Error().Path, c.Path);
        }
    }
    EXPECT_TRUE(Exists(subfolder));
}

TEST_F(FileDelete, DeletesANameThatIsNotUtf8) {
    const std::string path = folder_.WriteFile("\xff\xfe-\xe9.txt", "x");
    // The byte c3 opens a two-byte UTF-8 sequence, but 28 is "(" and cannot continue it, so this
    // name is invalid in another way than the first.
    const std::string other = folder_.WriteFile("\xc3\x28.txt", "x");
    EXPECT_TRUE(ShellDeleteFile(path, WriteProtection::Respect).Ok());
    EXPECT_TRUE(DeleteFileDirect(other).Ok());
    EXPECT_TRUE(testing::NamesIn(folder_.Path()).empty());
}

TEST(RenameFile, RenamesButNeverReplaces) {
    const TempFolder folder;
    const std::string old = folder.WriteFile("VantroLog.txt", "current");
    ASSERT_TRUE(RenameFile(old, folder / "archive.txt").Ok());
    EXPECT_FALSE(Exists(old));
    EXPECT_EQ(ReadWholeFile(folder / "archive.txt"), "current");

    // The first rename freed the old name, so it can be written again; its different content shows
    // below that neither file was overwritten.
    const std::string next = folder.WriteFile("VantroLog.txt", "next");
    const Status renamed = RenameFile(next, folder / "archive.txt");
    ASSERT_FALSE(renamed.Ok());
    EXPECT_EQ(renamed.Error().Code, EEXIST);
    EXPECT_EQ(ReadWholeFile(folder / "archive.txt"), "current");
    EXPECT_EQ(ReadWholeFile(next), "next");

    const Status missing = RenameFile(folder / "missing", folder / "elsewhere");
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().Code, ENOENT);
}

}  // namespace
}  // namespace vantro::sync
