// Extended attributes through held folders: the entry's own, never a link's target's.
#include "fs/extended_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "support/temp_folder.h"

namespace vantro::fs {
namespace {

using vantro::testing::TempFolder;

// Each case both ways an entry's list and values are read: by the calls relative to its folder, and
// through /proc as on a kernel without them.
enum class Calls { AtFolder, ThroughProc };

void PrintTo(Calls calls, std::ostream* out) {
    *out << (calls == Calls::AtFolder ? "the calls at a folder" : "the path through /proc");
}

class ExtendedAttributesTest : public ::testing::TestWithParam<Calls> {
protected:
    void SetUp() override {
        SetNoXattrCallsAtFolder(GetParam() == Calls::ThroughProc);
        std::ofstream(temp_.Path() + "file") << "x";
        std::ofstream(temp_.Path() + "target") << "t";
        ASSERT_EQ(::symlink("target", (temp_.Path() + "link").c_str()), 0);
        if (::setxattr((temp_.Path() + "target").c_str(), "user.t", "1", 1, 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system keeps no user attributes: " << errno;
        Result<FolderHandle> root = OpenRoot(temp_.Path(), FolderUse::Reach);
        ASSERT_TRUE(root);
        root_.emplace(std::move(root).Value());
    }
    void TearDown() override { SetNoXattrCallsAtFolder(false); }
    TempFolder temp_;
    std::optional<FolderHandle> root_;
};

TEST_P(ExtendedAttributesTest, SetAndReadBackSortedThroughTheHeldParent) {
    ASSERT_TRUE(SetEntryAttribute(*root_, "file", {"user.b", std::string("v\0w", 3)}, "file"));
    ASSERT_TRUE(SetEntryAttribute(*root_, "file", {"user.a", ""}, "file"));
    Result<ExtendedAttributes> read = ReadEntryAttributes(*root_, "file", "file");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.Value(), (ExtendedAttributes{{"user.a", ""}, {"user.b", std::string("v\0w", 3)}}));
    EXPECT_EQ(HasEntryAttributes(*root_, "file", "file").Value(), true);
    ASSERT_TRUE(RemoveEntryAttribute(*root_, "file", "user.a", "file"));
    EXPECT_EQ(ReadEntryAttributes(*root_, "file", "file").Value().size(), 1U);
}

TEST_P(ExtendedAttributesTest, ALinkAnswersForItselfNotItsTarget) {
    EXPECT_EQ(HasEntryAttributes(*root_, "link", "link").Value(), false);
    const Status set = SetEntryAttribute(*root_, "link", {"user.x", "1"}, "link");
    ASSERT_FALSE(set);  // the kernel keeps no user attributes on links
    EXPECT_EQ(ReadEntryAttributes(*root_, "target", "target").Value(), (ExtendedAttributes{{"user.t", "1"}}));
}

TEST_P(ExtendedAttributesTest, AHeldFolderAndAnOpenFile) {
    ASSERT_TRUE(SetFolderAttribute(*root_, {"user.f", "2"}, "."));
    EXPECT_EQ(ReadFolderAttributes(*root_, ".").Value(), (ExtendedAttributes{{"user.f", "2"}}));
    ASSERT_TRUE(RemoveFolderAttribute(*root_, "user.f", "."));
    EXPECT_TRUE(ReadFolderAttributes(*root_, ".").Value().empty());
    Result<ReadableFile> file = OpenForReading(*root_, "target", "target");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadFileAttributes(file.Value().File, "target").Value(), (ExtendedAttributes{{"user.t", "1"}}));
}

TEST_P(ExtendedAttributesTest, NamesThatAreNotOneNameAreRefused) {
    for (const char* name : {"", "..", "a/b"}) {
        const Result<ExtendedAttributes> read = ReadEntryAttributes(*root_, name, name);
        ASSERT_FALSE(read) << name;
        EXPECT_EQ(read.Error().Code, EINVAL);
    }
}

TEST_P(ExtendedAttributesTest, AnEntryGoneIsAFailureNotNone) {
    const Result<bool> gone = HasEntryAttributes(*root_, "gone", "gone");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.Error().Code, ENOENT);
    const Result<ExtendedAttributes> read = ReadEntryAttributes(*root_, "gone", "gone");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.Error().Code, ENOENT);
}

// A file seen as one answers the same when opened and listed on its own descriptor; whatever is no
// file there (a link, a pipe, a folder) or is gone answers as an entry does.
TEST_P(ExtendedAttributesTest, AFileSeenAsOneAnswersAsAnEntryWould) {
    ASSERT_EQ(::mkfifo((temp_.Path() + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((temp_.Path() + "folder").c_str(), 0700), 0);
    ASSERT_EQ(::setxattr((temp_.Path() + "folder").c_str(), "user.f", "1", 1, 0), 0);
    for (const char* name : {"target", "file", "link", "pipe", "folder"}) {
        const Result<bool> entry = HasEntryAttributes(*root_, name, name);
        const Result<bool> file = HasFileAttributes(*root_, name, name);
        ASSERT_TRUE(entry && file) << name;
        EXPECT_EQ(file.Value(), entry.Value()) << name;
    }
    const Result<bool> gone = HasFileAttributes(*root_, "gone", "gone");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.Error().Code, ENOENT);
}

// A kernel that answers ENOSYS is met once: the list goes through /proc from then on, with the same
// answers, and the calls relative to the folder are used wherever the kernel has them.
TEST_P(ExtendedAttributesTest, AMissingCallIsMetOnceAndTheProcPathAnswers) {
    EXPECT_EQ(HasEntryAttributes(*root_, "target", "target").Value(), true);
    EXPECT_EQ(HasEntryAttributes(*root_, "file", "file").Value(), false);
    if (GetParam() == Calls::ThroughProc) {
        EXPECT_FALSE(UsesXattrCallsAtFolder());
        return;
    }
    struct utsname system {};
    ASSERT_EQ(::uname(&system), 0);
    unsigned major = 0;
    unsigned minor = 0;
    if (std::sscanf(system.release, "%u.%u", &major, &minor) != 2 || major < 6 || (major == 6 && minor < 13))
        GTEST_SKIP() << "kernel " << system.release << " has no extended-attribute calls relative to a folder";
    EXPECT_TRUE(UsesXattrCallsAtFolder());
}

INSTANTIATE_TEST_SUITE_P(BothWays, ExtendedAttributesTest, ::testing::Values(Calls::AtFolder, Calls::ThroughProc),
                         [](const ::testing::TestParamInfo<Calls>& calls) {
                             return calls.param == Calls::AtFolder ? std::string("AtFolder")
                                                                   : std::string("ThroughProc");
                         });

}  // namespace
}  // namespace vantro::fs
