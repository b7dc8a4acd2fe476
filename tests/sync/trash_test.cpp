/*
 * Checks moving files into a home trash that keeps entries under files/ and a ".trashinfo" record
 * for each under info/. Each fixture test gets an isolated home and a temporary folder, recycles
 * entries through Recycle, and reads the outcome back from disk through Trashed and Record. The
 * tests cover links, write protection, folders, names that are too long or not UTF-8, and a race
 * with another thread. Two further groups call TrashName and EscapedTrashPath directly, since the
 * names and records on disk depend on their exact results.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include <gmock/gmock.h>

#include "support/path_operations.h"
#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/file_operations.h"
#include "sync/trash_name.h"

namespace vantro::sync {
namespace {

using testing::Exists;
using testing::IsLink;
using testing::LinkTarget;
using testing::NamesIn;
using testing::ReadWholeFile;
using testing::StatOf;
using testing::TempFolder;
using Names = std::vector<std::string>;

// The trash is found at each call from the environment as it is then, so every test's isolated home
// has a trash of its own in one process.
class RecycleFileTest : public ::testing::Test {
protected:
    RecycleFileTest() : trash_(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash") {}

    // 0, or the errno of the failure.
    static int Recycle(const std::string& path, WriteProtection protection) {
        // A plain testing:: names the project's own helpers here, which is why gtest is written
        // with a leading :: throughout.
        const Status recycled = testing::RecycleFile(path, protection);
        return recycled.Ok() ? 0 : recycled.Error().Code;
    }
    std::string Trashed(const std::string& name) const { return trash_ + "/files/" + name; }
    // The suffix goes after the whole trashed name, extension included: doomed.txt has its record
    // at info/doomed.txt.trashinfo.
    std::string Record(const std::string& name) const { return trash_ + "/info/" + name + ".trashinfo"; }

    // Must stay declared before trash_: members are initialised in declaration order, and the
    // constructor reads XDG_DATA_HOME for trash_, which has to be the isolated home's value by
    // then.
    testing::IsolatedHome home_;
    const std::string trash_;
    TempFolder folder_;
};

TEST_F(RecycleFileTest, MovesTheFileIntoTheHomeTrashWithARestoreRecord) {
    ASSERT_FALSE(Exists(trash_)) << "the trash is created when first needed";
    const std::string path = folder_.WriteFile("documents/doomed.txt", "keep me restorable");

    // An assertion rather than an expectation, because the checks after it read files that exist
    // only if the move worked.
    ASSERT_EQ(Recycle(path, WriteProtection::Respect), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadWholeFile(Trashed("doomed.txt")), "keep me restorable");
    const std::string record = ReadWholeFile(Record("doomed.txt"));
    EXPECT_NE(record.find("[Trash Info]"), std::string::npos) << record;
    // The newline in the search text makes the whole path match, not just its beginning. The plain
    // path can be compared because nothing in it is expected to need a %XX escape.
    EXPECT_NE(record.find("Path=" + path + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("DeletionDate="), std::string::npos) << record;
}

TEST_F(RecycleFileTest, KeepsBothOfTwoFilesWithTheSameName) {
    ASSERT_EQ(Recycle(folder_.WriteFile("a/same.txt", "first"), WriteProtection::Respect), 0);
    ASSERT_EQ(Recycle(folder_.WriteFile("b/same.txt", "second"), WriteProtection::Respect), 0);
    // The name given to the second file is left open here. The test lists what is there and sorts
    // the contents, so neither that name nor the listing order matters.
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
    // The target was given as an absolute path, so the stored text still leads to the same file
    // after the link has moved to another folder.
    EXPECT_EQ(LinkTarget(Trashed("link")), target);
    EXPECT_EQ(ReadWholeFile(target), "stays");
    // The link is the sole entry, so the target was not carried along with it.
    EXPECT_EQ(NamesIn(trash_ + "/files"), (Names{"link"}));
}

TEST_F(RecycleFileTest, RespectsWriteProtectionUnlessIgnored) {
    const std::string path = folder_.WriteFile("protected.txt", "x");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    // The refusal has to come before anything is moved: the file is still in place and nothing of
    // that name is in the trash.
    EXPECT_EQ(Recycle(path, WriteProtection::Respect), EACCES);
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(Trashed("protected.txt")));

    ASSERT_EQ(Recycle(path, WriteProtection::Ignore), 0);
    EXPECT_FALSE(Exists(path));
    // The mask 07777 drops the file type and keeps the permission bits. The file went in as 0444
    // and is found as 0644, so ignoring the protection also gives the owner the write bit back.
    EXPECT_EQ(StatOf(Trashed("protected.txt")).st_mode & 07777, 0644u);
}

TEST_F(RecycleFileTest, RefusesMissingEntriesAndFolders) {
    const std::string subfolder = folder_.MakeFolder("subfolder");
    folder_.WriteFile("subfolder/inside.txt", "x");
    // Both refusals are asked for with Ignore, so they cannot be mistaken for the write protection
    // check.
    EXPECT_EQ(Recycle(folder_ / "missing.txt", WriteProtection::Ignore), ENOENT);
    EXPECT_EQ(Recycle(folder_ / "subfolder", WriteProtection::Ignore), EISDIR);
    EXPECT_TRUE(Exists(folder_ / "subfolder/inside.txt"));
}

// A folder swapped in at the file's name between the look and the move stays where it is: the move
// goes onto a file in the trash, which a folder cannot replace.
TEST_F(RecycleFileTest, AFolderSwappedInForTheFileIsNeverTrashed) {
    const std::string path = folder_ / "swapped";
    // The folder waits at this second path. Both paths lie in the same temporary folder, so the
    // two entries can be exchanged by a rename.
    const std::string away = folder_.MakeFolder("away") + "/swapped";
    int folderTrashed = 0;
    // The race is a matter of timing, so many attempts are made to hit the moment between the look
    // and the move. One attempt could easily miss it.
    for (int attempt = 0; attempt < 150; ++attempt) {
        folder_.WriteFile("swapped", "a file");
        folder_.WriteFile("away/swapped/inside.txt", "a folder's file");
        std::atomic<bool> swapping{true};
        // RENAME_EXCHANGE swaps both names in one step, so the path holds either the file or the
        // folder with no gap between. Once the file has been moved to the trash one name is
        // missing, the exchange fails, and the loop merely spins until the flag is cleared.
        std::thread swapper([&] {
            while (swapping.load()) ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, away.c_str(), RENAME_EXCHANGE);
        });
        // The result is dropped on purpose: success and refusal are both right, depending on which
        // entry was at the path at that moment.
        static_cast<void>(testing::RecycleFile(path, WriteProtection::Respect));
        swapping.store(false);
        // The thread has to end before the trash is listed and the paths are removed, and before
        // the flag it reads by reference goes out of scope.
        swapper.join();
        for (const std::string& name : NamesIn(trash_ + "/files")) {
            struct stat status {};
            // lstat looks at the entry itself, so a link to a folder would not be counted as a
            // folder.
            if (::lstat(Trashed(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ++folderTrashed;
        }
        // Clearing the trash and both paths gives the next attempt a fresh start and keeps one
        // trashed folder from being counted again.
        std::filesystem::remove_all(trash_);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(away);
    }
    EXPECT_EQ(folderTrashed, 0);
}

TEST_F(RecycleFileTest, TrashesANameThatIsNotUtf8) {
    // 0xff cannot occur in UTF-8, and 0xe9 would need two continuation bytes where a dot follows.
    // The name must come through byte for byte.
    const std::string name = "\xff-caf\xe9.txt";
    const std::string path = folder_.WriteFile(name, "bytes");
    ASSERT_EQ(Recycle(path, WriteProtection::Respect), 0);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadWholeFile(Trashed(name)), "bytes");
    EXPECT_TRUE(Exists(Record(name)));
}

TEST_F(RecycleFileTest, FindsTheHomeTrashAgainAtEachCall) {
    std::string otherTrash;
    {
        // The inner scope matters: when this home is destroyed the environment must point to the
        // fixture's home again, which the checks after the block rely on.
        const testing::IsolatedHome other;
        otherTrash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
        EXPECT_EQ(HomeTrashFolder(), otherTrash);
        ASSERT_EQ(Recycle(folder_.WriteFile("first.txt", "1"), WriteProtection::Respect), 0);
        EXPECT_EQ(NamesIn(otherTrash + "/files"), (Names{"first.txt"}));
    }
    EXPECT_EQ(HomeTrashFolder(), trash_);
    ASSERT_EQ(Recycle(folder_.WriteFile("second.txt", "2"), WriteProtection::Respect), 0);
    EXPECT_EQ(NamesIn(trash_ + "/files"), (Names{"second.txt"}));
}

TEST_F(RecycleFileTest, FailsWithTheReasonWhenTheHomeTrashIsOpenToOthers) {
    ASSERT_EQ(::mkdir(trash_.c_str(), 0777), 0);
    // mkdir applies the umask, so a mask of 022 would leave 0755. The chmod sets the open mode
    // whatever the mask is.
    ASSERT_EQ(::chmod(trash_.c_str(), 0777), 0);
    const std::string path = folder_.WriteFile("kept.txt", "x");
    const Status recycled = testing::RecycleFile(path, WriteProtection::Respect);
    ASSERT_FALSE(recycled.Ok());
    EXPECT_EQ(recycled.Error().Code, EPERM);
    EXPECT_EQ(recycled.Error().Detail, "others may write to the trash folder " + trash_);
    EXPECT_TRUE(Exists(path));
    // The refusal comes before files/ or info/ is created, so the folder is left as it was found.
    EXPECT_TRUE(NamesIn(trash_).empty());
}

// The original name of an entry back from its record's Path=.
std::string Unescaped(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign. In "%25" i is 0 and 2 < 3 holds,
        // giving "%"; in "a%2" i is 1 and 3 < 3 fails, so the sign is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            plain.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte such as 0xA9 matches no pattern and gives 0.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // Refusing a sequence that runs past the end also keeps the loop below inside the text.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

struct LongName {
    const char* Case;
    std::string Name;
};

// gtest finds this by argument lookup when it describes a parameter; the size is printed in place
// of up to 255 bytes of name.
void PrintTo(const LongName& c, std::ostream* out) {
    *out << c.Case << ": " << c.Name.size() << " bytes";
}

class RecycleLongName : public RecycleFileTest, public ::testing::WithParamInterface<LongName> {};

// A name too long for its record beside it (255 bytes at most, ".trashinfo" included) is shortened
// in files/, each one differently, and its record keeps the whole original path.
TEST_P(RecycleLongName, IsTrashedUnderAShortenedNameWithTheFullPathInItsRecord) {
    const std::string& name = GetParam().Name;
    // A longer name could not be created in the first place on a file system that allows 255
    // bytes.
    ASSERT_LE(name.size(), 255u);
    const std::string first = folder_.WriteFile("a/" + name, "first");
    const std::string second = folder_.WriteFile("b/" + name, "second");
    ASSERT_EQ(Recycle(first, WriteProtection::Respect), 0);
    ASSERT_EQ(Recycle(second, WriteProtection::Respect), 0);

    const Names trashed = NamesIn(trash_ + "/files");
    ASSERT_EQ(trashed.size(), 2u);
    Names originals;
    for (const std::string& inTrash : trashed) {
        // The 10 is the length of ".trashinfo", which leaves 245 bytes for the name in files/.
        EXPECT_LE(inTrash.size() + 10, 255u) << inTrash;
        // Shortening must not cut a character in half: a UTF-8 name stays UTF-8, and one that was
        // not stays that way too.
        EXPECT_EQ(IsUtf8(inTrash), IsUtf8(name)) << inTrash;
        const std::string record = ReadWholeFile(Record(inTrash));
        const std::size_t path = record.find("\nPath=");
        ASSERT_NE(path, std::string::npos) << record;
        const std::size_t end = record.find('\n', path + 1);
        // The match starts at the newline and is six bytes long. In "[Trash Info]\nPath=/a\n" path
        // is 12 and end is 20, so two bytes are taken from 18: "/a".
        originals.push_back(Unescaped(record.substr(path + 6, end - path - 6)));
        // Content and recorded path are checked as a pair, so records swapped between the two
        // files would be noticed.
        EXPECT_EQ(ReadWholeFile(Trashed(inTrash)), originals.back() == first ? "first" : "second");
    }
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(originals, (Names{first, second}));
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The sizes sit around the limit of 245: 245 fits with its record and 246 is the first that does
// not. The multi-byte rows come to 127 * 2 = 254 and 85 * 3 = 255 bytes.
INSTANTIATE_TEST_SUITE_P(Trash, RecycleLongName,
                         ::testing::Values(LongName{"Bytes245", std::string(245, 'a')},
                                           LongName{"Bytes246", std::string(246, 'b')},
                                           LongName{"Bytes250WithExtension", std::string(246, 'c') + ".txt"},
                                           LongName{"Bytes255", std::string(255, 'd')},
                                           LongName{"TwoByteCharacters254", Repeated("\xc3\xa9", 127)},
                                           LongName{"ThreeByteCharacters255", Repeated("\xe2\x82\xac", 85)},
                                           LongName{"NotUtf8", std::string(250, '\xff')},
                                           LongName{"NotUtf8Continuations", std::string(250, '\xa9')}),
                         [](const ::testing::TestParamInfo<LongName>& row) { return std::string(row.param.Case); });

struct TrashNameCase {
    const char* Case;
    std::string Name;
    // Attempt 1 asks for the name without a number; a later attempt adds its number at the end, as
    // in "notes.txt.3".
    int Attempt;
    std::string Expected;
};

void PrintTo(const TrashNameCase& c, std::ostream* out) {
    *out << c.Case;
}

class TrashNameTable : public ::testing::TestWithParam<TrashNameCase> {};

TEST_P(TrashNameTable, FitsTheNameAndItsRecordInTheLimit) {
    const TrashNameCase& row = GetParam();
    // The limit of 255 is for the record's name, so the result may have at most 245 bytes, number
    // included.
    EXPECT_EQ(TrashName(row.Name, row.Attempt, 255), row.Expected);
}

// Cuts are made before the extension and before the number: 241 + ".txt" and 243 + ".2" both give
// 245. Whole characters are kept, so two-byte ones stop at 122 (244 bytes) and three-byte ones at
// 81 (243 bytes). An extension too long to keep is cut at its own end.
INSTANTIATE_TEST_SUITE_P(
    Trash, TrashNameTable,
    ::testing::Values(
        TrashNameCase{"ShortKept", "notes.txt", 1, "notes.txt"},
        TrashNameCase{"ShortNumbered", "notes.txt", 3, "notes.txt.3"},
        TrashNameCase{"FitsExactly", std::string(245, 'a'), 1, std::string(245, 'a')},
        TrashNameCase{"OneByteTooLong", std::string(246, 'a'), 1, std::string(245, 'a')},
        TrashNameCase{"NumberMakesRoom", std::string(245, 'a'), 2, std::string(243, 'a') + ".2"},
        TrashNameCase{"ExtensionKept", std::string(250, 'a') + ".txt", 1, std::string(241, 'a') + ".txt"},
        TrashNameCase{"LongExtensionCut", "a." + std::string(250, 'x'), 1, "a." + std::string(243, 'x')},
        TrashNameCase{"NeverSplitsACharacter", Repeated("\xc3\xa9", 127), 1, Repeated("\xc3\xa9", 122)},
        TrashNameCase{"NeverSplitsAThreeByteCharacter", Repeated("\xe2\x82\xac", 85), 1, Repeated("\xe2\x82\xac", 81)},
        TrashNameCase{"BytesThatAreNoUtf8CutAnywhere", std::string(250, '\xa9'), 1, std::string(245, '\xa9')}),
    [](const ::testing::TestParamInfo<TrashNameCase>& row) { return std::string(row.param.Case); });

TEST(EscapedTrashPath, EscapesEveryByteOutsideTheUnreservedSet) {
    // The percent sign is escaped as well, or Unescaped could not tell it from the start of an
    // escape. Slashes stay, since they separate the folders.
    EXPECT_EQ(EscapedTrashPath("/home/u/a b%c.txt"), "/home/u/a%20b%25c.txt");
    // A raw newline would end the Path= line of the record early, so it has to become %0A.
    EXPECT_EQ(EscapedTrashPath("/caf\xc3\xa9/\xff\n"), "/caf%C3%A9/%FF%0A");
    EXPECT_EQ(EscapedTrashPath("/keep-_.~!*'()"), "/keep-_.~!*'()");
}

}  // namespace
}  // namespace vantro::sync
