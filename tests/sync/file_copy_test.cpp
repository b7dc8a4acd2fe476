/*
 * Runs the shell copy and the buffered copy against real files in a temporary folder and checks
 * content, metadata, reported errors and leftover names. The parameterised tests hold what both
 * copies share, going through one Copy helper that picks the method; the later fixtures hold where
 * they differ, such as times and ownership. Several tests change state of the whole process,
 * namely the file size limit, the umask and the flush hook, and put it back before an assertion
 * can leave the test.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include "support/path_operations.h"
#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"

namespace vantro::sync {
namespace {

using testing::EndedProcessId;
using testing::Exists;
using testing::IsLink;
using testing::LinkTarget;
using testing::NamesIn;
using testing::ReadWholeFile;
using testing::SameTime;
using testing::SetTimes;
using testing::StatOf;
using testing::TempFolder;
using Names = std::vector<std::string>;

// Bytes that differ from position to position, so a misplaced block shows.
std::string Pattern(std::size_t size) {
    std::string content(size, '\0');
    // A xorshift generator with a fixed seed, so equal sizes give equal bytes in every run. The
    // state must not start at zero: shifts and xors would keep it there and the content would be
    // all zero bytes.
    std::uint32_t state = 2463534242u;
    for (char& byte : content) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return content;
}

// Lowers the file size limit of this process, as a full disk would stop a write, and ignores the
// signal that comes with it; both are restored afterwards.
class FileSizeLimit {
public:
    // Applies to the whole process, so keep the object's scope down to the copy itself.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write past
        // the limit fails with EFBIG instead, which is the code the tests look for.
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lowered = saved_;
        // Lowers the soft limit alone. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        lowered.rlim_cur = bytes;
        applied_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit goes back first and the signal handler second, so no write under the lowered limit
    // can meet the default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would run the restoring destructor a second time, possibly in the middle of another
    // object's scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // A constructor cannot return a failure, so tests assert this first; otherwise a copy that ran
    // without the limit would be judged as if it had met it.
    [[nodiscard]] bool Applied() const { return applied_; }

private:
    struct rlimit saved_ {};
    sighandler_t previousHandler_ = SIG_DFL;
    bool applied_ = false;
};

enum class CopyMethod { Shell, Buffered };

// GoogleTest finds this overload through the parameter's namespace and uses it when it prints the
// value.
void PrintTo(CopyMethod method, std::ostream* out) {
    *out << (method == CopyMethod::Shell ? "shell copy" : "buffered copy");
}

// Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores, hence
// no space as in PrintTo.
std::string MethodName(const ::testing::TestParamInfo<CopyMethod>& info) {
    return info.param == CopyMethod::Shell ? "ShellCopy" : "BufferedCopy";
}

// What both copies promise: a complete replacement or the old destination untouched, links as
// links, special files refused, and no temporary file left beside the destination.
class BothCopies : public ::testing::TestWithParam<CopyMethod> {
protected:
    // The buffered copy gets read size 0, which stands for its default. A null cancel means the
    // test does not cancel.
    Status Copy(const std::string& source, const std::string& destination, const CancelFlag* cancel = nullptr) {
        if (GetParam() == CopyMethod::Shell) return testing::ShellCopyFile(source, destination, cancel);
        return testing::BufferedCopyFile(0, source, destination, cancel);
    }

    // GoogleTest builds a new fixture for each test, so the folder starts empty and NamesIn can be
    // compared with a complete list of names. A forgotten temporary file would appear there as an
    // extra name.
    TempFolder folder_;
};

INSTANTIATE_TEST_SUITE_P(FileCopy, BothCopies, ::testing::Values(CopyMethod::Shell, CopyMethod::Buffered), MethodName);

TEST_P(BothCopies, ReplacesAnExistingReadOnlyDestination) {
    const std::string source = folder_.WriteFile("source.txt", "new");
    const std::string destination = folder_.WriteFile("destination.txt", "the old and longer content");
    // Without write permission the old file could not be opened for writing by an ordinary user,
    // so the copy has to put a new entry in its place. The old content is longer than "new", so a
    // leftover tail would show as well.
    ASSERT_EQ(::chmod(destination.c_str(), 0444), 0);

    ASSERT_TRUE(Copy(source, destination).Ok());
    EXPECT_EQ(ReadWholeFile(destination), "new");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination.txt", "source.txt"}));
}

TEST_P(BothCopies, CopiesEmptyAndMultiChunkContentExactly) {
    // Covers no data, one byte, one byte more than a 20480-byte read, and 17 MiB plus 3 bytes
    // (17825795), which ends in a short block. From the second size on, the copy replaces the
    // result of the round before.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{20481}, (std::size_t{17} << 20) + 3}) {
        const std::string content = Pattern(size);
        const std::string source = folder_.WriteFile("source.bin", content);
        const std::string destination = folder_ / "destination.bin";
        ASSERT_TRUE(Copy(source, destination).Ok()) << size;
        // Compares inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(ReadWholeFile(destination) == content) << size;
    }
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination.bin", "source.bin"}));
}

TEST_P(BothCopies, FailureMidwayLeavesTheOldDestinationAndNoTemporaryFile) {
    const std::string source = folder_.WriteFile("source.bin", Pattern(3 << 20));
    const std::string destination = folder_.WriteFile("destination.bin", "old content");
    Status copied;
    {
        // The source has 3 MiB and the limit is 1 MiB, so the copy begins normally and breaks off
        // partway. The block ends before the checks so that they run under the normal limit.
        const FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.Applied());
        copied = Copy(source, destination);
    }
    ASSERT_FALSE(copied.Ok());
    EXPECT_EQ(copied.Error().Code, EFBIG);
    // The error names the destination the caller asked for, not a temporary name the caller has
    // never seen.
    EXPECT_EQ(copied.Error().Path, destination);
    EXPECT_EQ(ReadWholeFile(destination), "old content");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination.bin", "source.bin"}));
}

// A new file's name taken by another entry after the look and before the copy gets it: that entry is
// never replaced, and nothing of the copy stays behind.
struct NameTakenMeanwhile {
    // Static, because the hook is a static function with no object to carry the path. It must be
    // set before the hook is installed.
    static inline std::string Path;
    // O_EXCL makes this create an empty file or fail. Should the hook run again, open returns -1
    // and closing that changes nothing.
    static void Take(fs::FlushScope) { ::close(::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)); }
};

TEST_P(BothCopies, ANewNameTakenDuringTheCopyIsNeverReplaced) {
    const std::string source = folder_.WriteFile("source.bin", Pattern(70000));
    const std::string destination = folder_ / "destination.bin";
    const Result<PathPlace> from = PathPlace::Open(source);
    const Result<PathPlace> to = PathPlace::Open(destination);
    ASSERT_TRUE(from.Ok() && to.Ok());
    // The flush before the copy is named is the last moment before it gets its name.
    NameTakenMeanwhile::Path = destination;
    fs::SetFlushHook(&NameTakenMeanwhile::Take);
    // Calls the two copies directly, because the Copy helper has no argument for the placement.
    // NewName demands that the destination does not exist yet, and FlushBeforeRename::Yes asks for
    // the flush that the hook relies on.
    const Status copied =
        GetParam() == CopyMethod::Shell
            ? SystemCopy(from->Place(), to->Place(), nullptr, nullptr, FlushBeforeRename::Yes, Placement::NewName)
            : OwnCopy(0, from->Place(), to->Place(), nullptr, nullptr, FlushBeforeRename::Yes, Placement::NewName);
    // The hook is shared by the process. It is removed before the first ASSERT, which would return
    // from the test and leave it in place for later ones.
    fs::SetFlushHook(nullptr);
    ASSERT_FALSE(copied.Ok());
    EXPECT_EQ(copied.Error().Code, EEXIST);
    EXPECT_EQ(copied.Error().Path, destination);
    // Empty content identifies the file made by the hook; the copy would have had 70000 bytes.
    EXPECT_EQ(ReadWholeFile(destination), "");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination.bin", "source.bin"}));
}

// True when both files hold the same bytes, read in blocks (holes read as zeros).
bool SameContent(const std::string& first, const std::string& second) {
    // Reads block by block so that files of 1 GiB need two buffers of 1 MiB rather than 2 GiB of
    // memory. If either file cannot be opened the loop is skipped and the result is false.
    const int one = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
    const int other = ::open(second.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = one >= 0 && other >= 0;
    std::vector<char> left(std::size_t{1} << 20);
    std::vector<char> right(left.size());
    while (same) {
        const ssize_t got = ::read(one, left.data(), left.size());
        const ssize_t gotOther = ::read(other, right.data(), right.size());
        // The lengths and the sign are tested before memcmp, since a failed read's -1 would turn
        // into a huge size. At the end of both files got is 0 on each side, memcmp over 0 bytes
        // yields 0, and same stays true as the loop ends.
        same =
            got == gotOther && got >= 0 && std::memcmp(left.data(), right.data(), static_cast<std::size_t>(got)) == 0;
        if (got <= 0) break;
    }
    if (one >= 0) ::close(one);
    if (other >= 0) ::close(other);
    return same;
}

TEST_P(BothCopies, KeepsTheHolesOfASparseFileAndItsSize) {
    struct Case {
        const char* Title;
        off_t Size;
        std::vector<off_t> DataAt;  // 64 KiB of data at each
    };
    // The last block of the first case starts at 1 GiB minus 64 KiB and so ends exactly with the
    // file. The second case has a hole at both ends, and the third has no data that a search for
    // data could find.
    const Case cases[] = {
        {"DataAtBothEnds", off_t{1} << 30, {0, off_t{300} << 20, (off_t{1} << 30) - (off_t{64} << 10)}},
        {"EndsInAHole", off_t{1} << 30, {off_t{1} << 20, off_t{700} << 20}},
        {"OnlyAHole", off_t{64} << 20, {}},
    };
    const std::string block = Pattern(std::size_t{64} << 10);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Title);
        const std::string source = folder_ / "sparse.bin";
        const int descriptor = ::open(source.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        for (const off_t at : test.DataAt)
            ASSERT_EQ(::pwrite(descriptor, block.data(), block.size(), at), static_cast<ssize_t>(block.size()));
        // Writing past the end leaves a hole in front of the data, but a hole at the end needs the
        // size set separately. Without this, EndsInAHole would stop at 700 MiB plus 64 KiB and
        // OnlyAHole would have 0 bytes.
        ASSERT_EQ(::ftruncate(descriptor, test.Size), 0);
        ::close(descriptor);
        const std::string destination = folder_ / "copy.bin";

        ASSERT_TRUE(Copy(source, destination).Ok());
        // st_blocks counts units of 512 bytes whatever the block size of the file system. For
        // DataAtBothEnds the bound is 3 * 65536 + 1048576 = 1245184 bytes, while st_size must
        // still be 1 GiB.
        const struct stat copied = StatOf(destination);
        EXPECT_EQ(copied.st_size, test.Size);
        // The data blocks, and a little for the file system's own bookkeeping; never the holes.
        EXPECT_LE(copied.st_blocks * 512, static_cast<off_t>(test.DataAt.size() * block.size()) + (off_t{1} << 20));
        EXPECT_TRUE(SameContent(source, destination));
        ASSERT_EQ(::unlink(source.c_str()), 0);
    }
}

TEST_P(BothCopies, AHoleThatEndsPastTheSizeLimitFailsTheCopyLikeData) {
    const std::string source = folder_ / "sparse.bin";
    const int descriptor = ::open(source.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    // Four bytes of data fit easily below the 1 MiB limit, so what must fail is giving the copy
    // its size of 8 MiB. The source is built before the limit is lowered, as the same limit would
    // stop it too.
    ASSERT_EQ(::pwrite(descriptor, "head", 4, 0), 4);
    ASSERT_EQ(::ftruncate(descriptor, off_t{8} << 20), 0);
    ::close(descriptor);
    const std::string destination = folder_.WriteFile("destination.bin", "old content");
    Status copied;
    {
        const FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.Applied());
        copied = Copy(source, destination);
    }
    ASSERT_FALSE(copied.Ok());
    EXPECT_EQ(copied.Error().Code, EFBIG);
    EXPECT_EQ(ReadWholeFile(destination), "old content");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination.bin", "sparse.bin"}));
}

TEST_P(BothCopies, KeepsThePermissionBitsExactlyWhateverTheUmask) {
    const std::string source = folder_.WriteFile("source.txt", "secret");
    const std::string destination = folder_ / "destination.txt";
    // A mode passed at creation is reduced by the umask: 0777 under 077 would come out as 0700.
    // Only a mode set explicitly passes all 24 combinations.
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
        for (const mode_t bits : {mode_t{0600}, mode_t{0644}, mode_t{0755}, mode_t{0640}, mode_t{0400}, mode_t{0777},
                                  mode_t{04755}, mode_t{02750}}) {
            ASSERT_EQ(::chmod(source.c_str(), bits), 0);
            // The umask belongs to the process, so it is changed just around the copy and restored
            // before the assertion that may leave the test.
            const mode_t previous = ::umask(mask);
            const Status copied = Copy(source, destination);
            ::umask(previous);
            ASSERT_TRUE(copied.Ok());
            // The mask 07777 takes in the set-id and sticky bits besides the nine permission bits,
            // so 04755 and 02750 are compared in full.
            EXPECT_EQ(StatOf(destination).st_mode & 07777, bits) << std::oct << "bits " << bits << " umask " << mask;
        }
    }
}

TEST_P(BothCopies, CancelMidwayLeavesTheOldDestinationAndNoTemporaryFile) {
    // Larger than one chunk of either copy, so the flag is seen between chunks.
    const std::string source = folder_.WriteFile("source.bin", Pattern(17 << 20));
    const std::string destination = folder_.WriteFile("destination.bin", "old content");
    // Set before the copy starts, so no second thread is needed and the outcome does not depend on
    // timing.
    const CancelFlag cancel{true};

    const Status copied = Copy(source, destination, &cancel);
    ASSERT_FALSE(copied.Ok());
    EXPECT_EQ(copied.Error().Code, ECANCELED);
    EXPECT_EQ(ReadWholeFile(destination), "old content");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination.bin", "source.bin"}));
}

TEST_P(BothCopies, CopiesALinkAsALinkOverAnExistingFile) {
    const std::string target = folder_.WriteFile("target.txt", "target content");
    struct Case {
        const char* LinkText;
    };
    // One link that resolves and two that lead nowhere. A copy that followed the link would fail
    // on the last two and would write the target's content for the first.
    for (const Case& c : {Case{"target.txt"}, Case{"nowhere/missing"}, Case{"/absolute/dangling"}}) {
        const std::string link = folder_ / "link";
        const std::string destination = folder_ / "destination";
        ::unlink(link.c_str());
        ::unlink(destination.c_str());  // the last round's link: writing through it would change the target
        ASSERT_EQ(::symlink(c.LinkText, link.c_str()), 0);
        folder_.WriteFile("destination", "old file");

        ASSERT_TRUE(Copy(link, destination).Ok()) << c.LinkText;
        EXPECT_TRUE(IsLink(destination)) << c.LinkText;
        // The text must come over unchanged: a relative link stays relative and is not resolved
        // against the folder.
        EXPECT_EQ(LinkTarget(destination), c.LinkText);
    }
    EXPECT_EQ(ReadWholeFile(target), "target content");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination", "link", "target.txt"}));
}

TEST_P(BothCopies, ReplacesALinkAtTheDestinationWithoutWritingThroughIt) {
    const std::string outside = folder_.WriteFile("outside/keep.txt", "must stay");
    const std::string source = folder_.WriteFile("tree/source.txt", "new");
    const std::string destination = folder_ / "tree/destination.txt";
    // Opening this destination for writing would follow the link and overwrite outside/keep.txt.
    // Replacing the folder entry affects the link alone.
    ASSERT_EQ(::symlink(outside.c_str(), destination.c_str()), 0);

    ASSERT_TRUE(Copy(source, destination).Ok());
    EXPECT_FALSE(IsLink(destination));
    EXPECT_EQ(ReadWholeFile(destination), "new");
    EXPECT_EQ(ReadWholeFile(outside), "must stay");
}

TEST_P(BothCopies, RefusesFoldersAndSpecialFilesWithoutOpeningThem) {
    const std::string fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // opening it for reading would hang this test
    const std::string socketPath = folder_ / "socket";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and the copy stops one byte short of the array, so the path stays
    // terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the folder. Closing the descriptor does not
    // remove it, which is why "socket" is still in the final list of names.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string subfolder = folder_.MakeFolder("subfolder");
    const std::string destination = folder_.WriteFile("destination", "old content");

    struct Case {
        std::string Source;
        int Code;
    };
    // Folders get a code of their own, EISDIR. /dev/null is in the list because reading it works
    // and yields nothing: a copy that did not check the type would replace the destination with an
    // empty file and report success.
    for (const Case& c : {Case{fifo, EOPNOTSUPP}, Case{socketPath, EOPNOTSUPP}, Case{folder_ / "subfolder", EISDIR},
                          Case{"/dev/null", EOPNOTSUPP}}) {
        const Status copied = Copy(c.Source, destination);
        ASSERT_FALSE(copied.Ok()) << c.Source;
        EXPECT_EQ(copied.Error().Code, c.Code) << c.Source;
        EXPECT_EQ(copied.Error().Path, c.Source);
    }
    ::close(listening);
    EXPECT_EQ(ReadWholeFile(destination), "old content");
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"destination", "fifo", "socket", "subfolder"}));
}

TEST_P(BothCopies, ReportsTheFailingCallAndPath) {
    const std::string source = folder_.WriteFile("source.txt", "content");
    struct Case {
        std::string Source;
        std::string Destination;
        int Code;
        std::string_view Operation;
        std::string Path;
    };
    // The first row fails at the look at the source, before the destination matters. The other two
    // fail at opening for the destination, and the error must carry the path exactly as given,
    // trailing slash included.
    const Case cases[] = {
        {folder_ / "missing.txt", folder_ / "destination", ENOENT, "lstat", folder_ / "missing.txt"},
        {source, folder_ / "no/such/folder/destination", ENOENT, "open", folder_ / "no/such/folder/destination"},
        {source, folder_ / "ends-with-slash/", EISDIR, "open", folder_ / "ends-with-slash/"},
    };
    for (const Case& c : cases) {
        const Status copied = Copy(c.Source, c.Destination);
        ASSERT_FALSE(copied.Ok()) << c.Destination;
        EXPECT_EQ(copied.Error().Code, c.Code) << c.Destination;
        EXPECT_EQ(copied.Error().Operation, c.Operation) << c.Destination;
        EXPECT_EQ(copied.Error().Path, c.Path);
    }
    // A folder standing where the destination should be is left alone.
    const std::string occupied = folder_.MakeFolder("occupied");
    folder_.WriteFile("occupied/inside.txt", "inside");
    // Asks just for a failure, not for a particular code; what counts is that the folder and its
    // content survive.
    EXPECT_FALSE(Copy(source, folder_ / "occupied").Ok());
    EXPECT_EQ(ReadWholeFile(folder_ / "occupied/inside.txt"), "inside");
    // Also shows that none of the failed attempts above left a file behind.
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{"occupied", "source.txt"}));
}

TEST_P(BothCopies, KeepsNamesThatAreNotUtf8) {
    // Byte 0xe9 would need continuation bytes after it in UTF-8, and 0xff never occurs there. The
    // names must pass through as plain bytes, with no conversion.
    const std::string sourceName = "caf\xe9-\xff.txt";
    const std::string destinationName = "\xc3\x28-\xfe.bin";
    const std::string source = folder_.WriteFile(sourceName, "bytes in a name");
    ASSERT_TRUE(Copy(source, folder_ / destinationName).Ok());
    EXPECT_EQ(ReadWholeFile(folder_ / destinationName), "bytes in a name");
    // NamesIn sorts by unsigned byte value, so "c" (0x63) comes before 0xc3 and the source's name
    // is first.
    EXPECT_EQ(NamesIn(folder_.Path()), (Names{sourceName, destinationName}));
}

// For what the shell copy carries over beyond content and permission bits: times, and the owner
// where it may be set.
class ShellCopy : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(ShellCopy, CarriesPermissionBitsAndTimesToTheNanosecond) {
    // The access time is older than the modification time, so on many mounts reading the source
    // renews it. The copy therefore has to carry the time from before its own reading.
    const struct timespec access { 1500000000, 123456789 };
    // Digits down to the last nanosecond reveal rounding: by way of microseconds, 987654321 would
    // become 987654000.
    const struct timespec modification { 1600000000, 987654321 };
    for (const mode_t bits : {mode_t{0751}, mode_t{0400}, mode_t{0644}, mode_t{01777}}) {
        const std::string source = folder_.WriteFile("source.sh", "#!/bin/sh\n");
        ASSERT_EQ(::chmod(source.c_str(), bits), 0);
        ASSERT_TRUE(SetTimes(source, access, modification));
        const std::string destination = folder_ / "destination.sh";

        ASSERT_TRUE(testing::ShellCopyFile(source, destination).Ok());
        const struct stat copied = StatOf(destination);
        EXPECT_EQ(copied.st_mode & 07777, bits);
        EXPECT_TRUE(SameTime(copied.st_mtim, modification));
        EXPECT_TRUE(SameTime(copied.st_atim, access));
    }
}

TEST_F(ShellCopy, CarriesALinksOwnTimes) {
    const std::string link = folder_ / "link";
    // The target does not exist, so any step that followed the link while setting or reading times
    // would fail.
    ASSERT_EQ(::symlink("target", link.c_str()), 0);
    const struct timespec modification { 1400000000, 5 };
    ASSERT_TRUE(SetTimes(link, {1400000001, 6}, modification));

    ASSERT_TRUE(testing::ShellCopyFile(link, folder_ / "copy").Ok());
    EXPECT_TRUE(SameTime(StatOf(folder_ / "copy").st_mtim, modification));
}

TEST_F(ShellCopy, CopiesAFileThatReportsNoSize) {
    // Files of virtual file systems say 0 bytes and have content nevertheless.
    if (!Exists("/proc/version")) GTEST_SKIP() << "no /proc";
    // A copy that stopped at the reported size would write nothing here; it has to read until the
    // end of the file.
    ASSERT_TRUE(testing::ShellCopyFile("/proc/version", folder_ / "version").Ok());
    EXPECT_EQ(ReadWholeFile(folder_ / "version"), ReadWholeFile("/proc/version"));
    // Guards the comparison above, which two empty strings would pass as well.
    EXPECT_FALSE(ReadWholeFile(folder_ / "version").empty());
}

TEST_F(ShellCopy, CopiesAcrossFileSystems) {
    // copy_file_range refuses some pairs of file systems; the copy goes through a buffer then.
    if (!testing::Exists("/dev/shm/") || StatOf("/dev/shm").st_dev == StatOf(folder_.Path()).st_dev)
        GTEST_SKIP() << "no second file system at hand";
    // Lies outside the temporary folder, so the process id keeps parallel runs apart and the test
    // has to remove the file itself.
    const std::string source = fmt::format("/dev/shm/vantro-copy-test-{}", ::getpid());
    const std::string content = Pattern((std::size_t{3} << 20) + 11);
    std::FILE* file = std::fopen(source.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);

    // The result is kept and the source unlinked before the assertion, which would otherwise
    // return early and leave the file in /dev/shm.
    const Status copied = testing::ShellCopyFile(source, folder_ / "copy.bin");
    ::unlink(source.c_str());
    ASSERT_TRUE(copied.Ok()) << copied.Error().Message();
    EXPECT_TRUE(ReadWholeFile(folder_ / "copy.bin") == content);
}

TEST_F(ShellCopy, AsRootKeepsTheOwnerAndItsSetIdBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files away";
    const std::string source = folder_.WriteFile("tool", "#!/bin/sh\n");
    // The owner is set before the mode because changing the owner of an executable clears its
    // set-id bits. In the other order the source would have lost 06000 before the copy began.
    ASSERT_EQ(::chown(source.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(source.c_str(), 06755), 0);
    const std::string link = folder_ / "link";
    ASSERT_EQ(::symlink("tool", link.c_str()), 0);
    // lchown changes the link itself, while chown would follow it to "tool". The ids need not
    // belong to an existing account.
    ASSERT_EQ(::lchown(link.c_str(), 1234, 5678), 0);

    ASSERT_TRUE(testing::ShellCopyFile(source, folder_ / "tool-copy").Ok());
    ASSERT_TRUE(testing::ShellCopyFile(link, folder_ / "link-copy").Ok());
    for (const char* name : {"tool-copy", "link-copy"}) {
        const struct stat copied = StatOf(folder_ / name);
        EXPECT_EQ(copied.st_uid, 1234u) << name;
        EXPECT_EQ(copied.st_gid, 5678u) << name;
    }
    EXPECT_EQ(StatOf(folder_ / "tool-copy").st_mode & 07777, 06755u);
}

TEST_F(ShellCopy, DropsSetIdBitsOfAnOwnerTheCopyCannotKeep) {
    // A user copying someone else's set-user-id program must not get a program that runs as them.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to stage a file of another user";
    const std::string source = folder_.WriteFile("tool", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(source.c_str(), 06755), 0);
    // The copy runs as another user below, who needs write permission in this folder to create the
    // file.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
    const uid_t nobody = 65534;
    // Giving up root cannot be undone, so it happens in a forked child and the test process keeps
    // its rights.
    const int result = testing::InChild([&] {
        // The group is changed first, since after setuid the process may no longer change it.
        // Result 100 means the switch failed and 101 that the copy did, so the assertion below
        // tells them apart.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) return 100;
        return testing::ShellCopyFile(source, folder_ / "copy").Ok() ? 0 : 101;
    });
    ASSERT_EQ(result, 0);
    const struct stat copied = StatOf(folder_ / "copy");
    EXPECT_EQ(copied.st_uid, nobody);
    // The source's 06755 loses both set-id bits and keeps 0755, because the copy belongs to the
    // user who made it and not to root.
    EXPECT_EQ(copied.st_mode & 07777, 0755u);
}

TEST(CopyFileTimes, CarriesAccessAndModificationTimesOfTheEntryItself) {
    const TempFolder folder;
    const struct timespec access { 1300000000, 111 };
    const struct timespec modification { 1310000000, 222222222 };
    const std::string source = folder.WriteFile("source.txt", "x");
    ASSERT_TRUE(SetTimes(source, access, modification));
    const std::string destination = folder.WriteFile("destination.txt", "y");
    const std::string linkTarget = folder.WriteFile("target.txt", "z");
    const std::string link = folder / "link";
    ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
    // Taken before any times are copied, to show afterwards that the call on the link did not
    // reach through to its target.
    const struct timespec targetTime = StatOf(linkTarget).st_mtim;

    for (const std::string& to : {destination, link}) {
        ASSERT_TRUE(testing::CopyFileTimes(source, to).Ok()) << to;
        EXPECT_TRUE(SameTime(StatOf(to).st_mtim, modification)) << to;
        EXPECT_TRUE(SameTime(StatOf(to).st_atim, access)) << to;
    }
    EXPECT_TRUE(SameTime(StatOf(linkTarget).st_mtim, targetTime)) << "a link's target keeps its times";

    struct Case {
        std::string Source;
        std::string Destination;
        std::string Path;
    };
    const std::string subfolder = folder.MakeFolder("subfolder");
    // The path tells which side failed: the source in the first row, the destination in the
    // second. In the third the source is a folder and the destination is missing too, and the
    // source is the one named.
    for (const Case& c : {Case{folder / "missing", destination, folder / "missing"},
                          Case{source, folder / "missing", folder / "missing"},
                          Case{subfolder, folder / "subfolder-copy/", subfolder}}) {
        const Status copied = testing::CopyFileTimes(c.Source, c.Destination);
        ASSERT_FALSE(copied.Ok()) << c.Source << " -> " << c.Destination;
        EXPECT_EQ(copied.Error().Code, ENOENT);
        EXPECT_EQ(copied.Error().Path, c.Path);
    }
}

class BufferedCopy : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(BufferedCopy, KeepsThePermissionBitsButLeavesTheTimesFresh) {
    const std::string source = folder_.WriteFile("source.sh", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(source.c_str(), 0700), 0);
    // Far enough in the past that times carried over by mistake cannot be confused with the time
    // of the copy.
    ASSERT_TRUE(SetTimes(source, {1000000000, 0}, {1000000000, 0}));
    const mode_t mask = ::umask(022);

    const Status copied = testing::BufferedCopyFile(20480, source, folder_ / "destination.sh");
    ::umask(mask);
    ASSERT_TRUE(copied.Ok());
    const struct stat destination = StatOf(folder_ / "destination.sh");
    EXPECT_EQ(destination.st_mode & 07777, 0700u);
    EXPECT_GT(destination.st_mtim.tv_sec, 1000000000);
}

TEST_F(BufferedCopy, ReadSizesBelowOneMeanTheDefault) {
    const std::string content = Pattern(50000);
    const std::string source = folder_.WriteFile("source.bin", content);
    // Besides -5 and 0 for the default, the list has sizes that split the 50000 bytes differently.
    // Reads of 7 bytes leave a rest of 6, reads of 20480 leave 9040, and 1 MiB takes in the whole
    // file at once.
    for (const int readSize : {-5, 0, 1, 7, 20480, 1 << 20}) {
        const std::string destination = folder_ / "destination.bin";
        ASSERT_TRUE(testing::BufferedCopyFile(readSize, source, destination).Ok()) << readSize;
        EXPECT_TRUE(ReadWholeFile(destination) == content) << readSize;
    }
}

}  // namespace
}  // namespace vantro::sync
