/*
 * Checks the MD4, MD5, SHA-1 and XXH128 digests against published values, the xxHash library's own
 * function and the system's command line tools. The streaming classes are fed whole messages and
 * pieces cut around block edges, and BytesDigest and FileDigest must give the same text for the
 * same content. Contents come from a repeatable generator, so a test can build the same bytes
 * again from a size and a seed. The last tests cover paths that cannot be read, where the result
 * is empty text, and a stop flag raised in the middle of a large file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <xxhash.h>

#include "engine/digest/file_digest.h"
#include "engine/digest/md4.h"
#include "engine/digest/md5.h"
#include "engine/digest/sha1.h"
#include "engine/digest/xxh128.h"
#include "support/temp_folder.h"

namespace vantro::engine {
namespace {

// These are the method numbers that BytesDigest and FileDigest take, so they must agree with the
// engine's numbering. Numbers outside 0 to 3, such as -1, 4 and 7, are used below as unknown
// methods and give empty text.
constexpr int kMd4 = 0;
constexpr int kMd5 = 1;
constexpr int kSha1 = 2;
constexpr int kXxh128 = 3;

// A template because digests differ in length: SHA-1 has 20 bytes and gives 40 characters, the
// others 16 and 32. The fixed width of two keeps a leading zero, without which the text would come
// out short.
template <typename Digest>
std::string Hex(const Digest& digest) {
    std::string text;
    for (const auto byte : digest) text += fmt::format("{:02x}", byte);
    return text;
}

// Bytes that differ from block to block, so a block fed twice or skipped changes the digest.
std::string PatternBytes(std::size_t size, std::uint32_t seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed;
    for (char& c : bytes) {
        // The multiplication wraps at 32 bits on purpose. The top byte is taken because the low
        // bits of such a generator repeat after a few steps. With seed 1 the first x is
        // 1015568748, whose top byte is 60. The same size and seed give the same bytes again.
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

TEST(DigestVectors, MatchThePublishedTestSuites) {
    struct Case {
        int Method;
        std::string Message;
        const char* Expected;
    };
    // The lengths matter for the padding, which needs at least 9 bytes in a 64-byte block: 26
    // letters fit in one block, the 62 characters below need a second one for the padding, and the
    // 80 digits fill one block and leave 16 bytes over.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    const std::string alphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string digits80 = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    const Case cases[] = {
        // RFC 1320, appendix A.5
        {kMd4, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {kMd4, "a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {kMd4, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {kMd4, "message digest", "d9130a8164549fe818874806e1c7014b"},
        {kMd4, alphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
        {kMd4, alphanumeric, "043f8582f241db351ce627e153e7f0e4"},
        {kMd4, digits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
        // RFC 1321, appendix A.5
        {kMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {kMd5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {kMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {kMd5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {kMd5, alphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
        {kMd5, alphanumeric, "d174ab98d277d9f5a5611c2c9f419d9f"},
        {kMd5, digits80, "57edf4a22be3c955ac49da2e2107b67a"},
        // FIPS 180-1, appendix A and B, and the empty message
        {kSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {kSha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {kSha1, "The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const Case& c : cases) EXPECT_EQ(BytesDigest(c.Message, c.Method), c.Expected) << c.Method << " " << c.Message;
    // One past the last method and one before the first: both give empty text, not the digest of
    // some neighbouring algorithm.
    EXPECT_EQ(BytesDigest("abc", 4), "");
    EXPECT_EQ(BytesDigest("abc", -1), "");
}

TEST(DigestVectors, MillionTimesLetterAOnBothSha1Paths) {
    // A million bytes are exactly 15625 blocks of 64, so the padding takes a block of its own.
    const std::string million(1000000, 'a');
    for (const auto implementation : {Sha1Implementation::Fastest, Sha1Implementation::Portable}) {
        Sha1 sha1(implementation);
        sha1.Update(million);
        EXPECT_EQ(Hex(sha1.Finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    }
    // The same message fed in odd pieces exercises the partial-block path of every algorithm.
    Md4 md4;
    Md5 md5;
    Sha1 sha1;
    // The piece length runs from 1 to 97 and starts again at 1, since 97 % 97 + 1 is 1. The comma
    // order matters: done must advance by the piece just fed before piece changes. On the last
    // round substr shortens the piece to what is left.
    for (std::size_t done = 0, piece = 1; done < million.size(); done += piece, piece = piece % 97 + 1) {
        const std::string_view part = std::string_view(million).substr(done, piece);
        md4.Update(part);
        md5.Update(part);
        sha1.Update(part);
    }
    EXPECT_EQ(Hex(md4.Finish()), "bbce80cc6bb65e5c6745e30d4eeca9a4");
    EXPECT_EQ(Hex(md5.Finish()), "7707d6ae4e027c70eea2a935c2296f21");
    EXPECT_EQ(Hex(sha1.Finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// The library's own one-shot function, in the canonical (big-endian) byte order.
std::string OneShotXxh128(std::string_view bytes) {
    XXH128_canonical_t canonical;
    // The hash is returned as two native 64-bit integers, so printing their memory directly would
    // depend on the CPU's byte order.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
    std::string text;
    for (const unsigned char byte : canonical.digest) text += fmt::format("{:02x}", byte);
    return text;
}

TEST(DigestXxh128, StreamedDigestMatchesTheLibrarysOneShotFunction) {
    // The empty message's digest as the library's own documentation gives it, so a wrong byte order
    // in both functions would still show.
    EXPECT_EQ(BytesDigest("", kXxh128), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(BytesDigest("", kXxh128), OneShotXxh128(""));
    EXPECT_EQ(BytesDigest("abc", kXxh128), OneShotXxh128("abc"));
    // 240 bytes and below take short paths in the library; its stripes are 64 bytes and its blocks
    // 1024; the file digest's read blocks are 4 MiB.
    for (const std::size_t size : {16, 17, 128, 129, 240, 241, 1023, 1024, 1025, 4096 * 1024, 4096 * 1024 + 1}) {
        const std::string message = PatternBytes(size, 5);
        EXPECT_EQ(BytesDigest(message, kXxh128), OneShotXxh128(message)) << size;
    }
}

TEST(DigestXxh128, FilesAcrossReadBlocksMatchTheOneShotFunction) {
    testing::TempFolder folder;
    // The sizes lie just below, at and just above one read block, and 9 MiB makes two full blocks
    // and a partial one. Size 0 checks that a file without a single byte to read still gets a
    // digest.
    for (const std::size_t size : {0, 1, 240, 241, 4096 * 1024 - 1, 4096 * 1024, 4096 * 1024 + 1, 9 * 1024 * 1024}) {
        const std::string bytes = PatternBytes(size, 11);
        const std::string path = folder.WriteFile(fmt::format("file-{}", size), bytes);
        EXPECT_EQ(FileDigest(path, kXxh128), OneShotXxh128(bytes)) << size;
    }
}

TEST(DigestStreaming, PiecesGiveTheSameDigestAsOneCall) {
    const std::string message = PatternBytes(1000);
    // The split decides how many bytes wait in the 64-byte block buffer when the second call
    // comes: 63 leaves room for one more byte, 64 leaves nothing waiting and 65 leaves one byte
    // behind a full block. Splits 0 and 1000 make one of the two calls empty, which must change
    // nothing.
    for (std::size_t split : {0, 1, 55, 56, 63, 64, 65, 127, 128, 129, 999, 1000}) {
        const std::string_view head = std::string_view(message).substr(0, split);
        const std::string_view tail = std::string_view(message).substr(split);
        Md4 md4;
        md4.Update(head);
        md4.Update(tail);
        Md5 md5;
        md5.Update(head);
        md5.Update(tail);
        Sha1 sha1;
        sha1.Update(head);
        sha1.Update(tail);
        Xxh128 xxh128;
        xxh128.Update(head);
        xxh128.Update(tail);
        EXPECT_EQ(Hex(xxh128.Finish()), BytesDigest(message, kXxh128)) << split;
        EXPECT_EQ(Hex(md4.Finish()), BytesDigest(message, kMd4)) << split;
        EXPECT_EQ(Hex(md5.Finish()), BytesDigest(message, kMd5)) << split;
        EXPECT_EQ(Hex(sha1.Finish()), BytesDigest(message, kSha1)) << split;
    }
}

TEST(DigestSha1, ExtensionsAndPortableCodeAgree) {
    // Without the extensions there is no second path to compare, so agreement would prove nothing.
    if (!Sha1::HardwareAvailable()) GTEST_SKIP() << "this CPU has no SHA extensions";
    // Every length up to 200 is tried, which covers each possible remainder of a 64-byte block
    // several times; from there steps of 37 lead to 1088. The size also serves as the seed, so the
    // messages are not just longer versions of each other.
    for (std::size_t size = 0; size <= 1100; size += (size < 200 ? 1 : 37)) {
        const std::string message = PatternBytes(size, static_cast<std::uint32_t>(size));
        Sha1 fast(Sha1Implementation::Fastest);
        Sha1 portable(Sha1Implementation::Portable);
        fast.Update(message);
        portable.Update(message);
        ASSERT_EQ(Hex(fast.Finish()), Hex(portable.Finish())) << size;
    }
    // Many blocks in one call, starting at an address that is not aligned.
    const std::string large = PatternBytes(3 * 1024 * 1024 + 7);
    Sha1 fast(Sha1Implementation::Fastest);
    Sha1 portable(Sha1Implementation::Portable);
    // The length shrinks by one together with the shifted start, or the read would run past the
    // content. What remains, 3 MiB and 6 bytes, is 49152 full blocks and a partial one.
    fast.Update(large.data() + 1, large.size() - 1);
    portable.Update(large.data() + 1, large.size() - 1);
    EXPECT_EQ(Hex(fast.Finish()), Hex(portable.Finish()));
}

// Runs a command and gives the first word of its output, or "" when it failed.
std::string FirstWordOf(const std::string& command) {
    // The command goes through a shell, so paths in it must be quoted. Error output is discarded
    // and the exit status alone reports failure.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return "";
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
    // A command that printed something and then failed still counts as failed. The output is read
    // to its end first, so that the command is not cut off while writing.
    if (::pclose(pipe) != 0) return "";
    // The tools print the digest, a space and then the file's name. Output without any white space
    // is returned whole.
    return output.substr(0, output.find_first_of(" \t\n"));
}

bool ToolPresent(const char* name) {
    // The shell's own "command -v" looks the name up without running the program, and its status
    // is 0 when it is found.
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

// Single quotes keep spaces and special characters from the shell. The path itself must not
// contain a single quote, which would end the quoting early.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

struct ReferenceTool {
    int Method;
    const char* Program;
    // The path is appended directly, so the prefix must end in a space.
    std::string CommandPrefix;
};

// OpenSSL 3 keeps MD4 in its legacy provider. Naming a provider stops the default one from loading
// by itself, so both are named. The -r option puts the digest first, as md5sum and sha1sum do,
// which FirstWordOf relies on.
const ReferenceTool kTools[] = {
    {kMd4, "openssl", "openssl dgst -md4 -provider legacy -provider default -r "},
    {kMd5, "md5sum", "md5sum -b "},
    {kSha1, "sha1sum", "sha1sum -b "},
    {kMd5, "openssl", "openssl dgst -md5 -r "},
    {kSha1, "openssl", "openssl dgst -sha1 -r "},
};

TEST(FileDigestFiles, AgreesWithTheSystemToolsAcrossBlockBoundaries) {
    for (const char* program : {"openssl", "md5sum", "sha1sum"})
        if (!ToolPresent(program)) GTEST_SKIP() << program << " is not installed";
    testing::TempFolder folder;
    // 55 and 119 are the longest messages whose padding still fits in their last block, as 55 + 1
    // + 8 is 64 and 119 + 9 is 128; 56 and 120 each need another block.
    const std::size_t sizes[] = {
        0, 1, 55, 56, 63, 64, 65, 119, 120, 8000, 8001, 3 * 1024 * 1024 + 17, 256 * 1024, 256 * 1024 + 1};
    for (const std::size_t size : sizes) {
        const std::string path = folder.WriteFile(fmt::format("file-{}", size), PatternBytes(size, 7));
        for (const ReferenceTool& tool : kTools) {
            const std::string expected = FirstWordOf(tool.CommandPrefix + Quoted(path));
            // FileDigest also gives empty text on failure, so without this check a failed tool and
            // a failed digest would compare as equal.
            ASSERT_FALSE(expected.empty()) << tool.CommandPrefix << " failed";
            EXPECT_EQ(FileDigest(path, tool.Method), expected) << tool.CommandPrefix << size;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own and Clang through __has_feature,
// which may be used only where the compiler knows it. Each branch defines the constant, so the
// test below compiles either way.
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
constexpr bool kSanitizedBuild = false;
#endif

TEST(FileDigestFiles, DigestsFilesBeyondFourGibibytesWhole) {
    // Pure arithmetic on lengths, which the sanitizers add nothing to, at a minute's cost there.
    if (kSanitizedBuild) GTEST_SKIP() << "4 GiB read skipped in the sanitizer build";
    testing::TempFolder folder;
    // A sparse file: a marker past 4 GiB shows the length and position are not cut to 32 bits.
    const std::string path = folder / "large";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The file ends up 2^32 + 8 bytes long. Cut to 32 bits that length would be 8, and the digest
    // would cover only a few bytes. The hole before the marker reads as zeros without taking up
    // disk space.
    const off_t markerAt = (off_t{1} << 32) + 5;
    ASSERT_EQ(::pwrite(fd, "end", 3, markerAt), 3);
    ::close(fd);
    // As given by `openssl dgst -sha1` for this file (fixed here to spare a second 4 GiB read).
    EXPECT_EQ(FileDigest(path, kSha1), "b4ea81a8049d0e4f383aac3352bf7abe5b4565d0");
}

// An empty file is valid content and must be told apart from one that cannot be read, for which
// FileDigest gives empty text.
TEST(FileDigestFiles, EmptyFileGivesTheEmptyMessageDigest) {
    testing::TempFolder folder;
    const std::string path = folder.WriteFile("empty", "");
    EXPECT_EQ(FileDigest(path, kMd4), "31d6cfe0d16ae931b73c59d7e0c089c0");
    EXPECT_EQ(FileDigest(path, kMd5), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileDigest(path, kSha1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(FileDigest(path, kXxh128), "99aa06d3014798d86001c324468d497f");
}

TEST(FileDigestFiles, SameFileTwiceGivesEqualLowerCaseTexts) {
    testing::TempFolder folder;
    const std::string path = folder.WriteFile("data", PatternBytes(100000, 3));
    for (const int method : {kMd4, kMd5, kSha1, kXxh128}) {
        const std::string first = FileDigest(path, method);
        EXPECT_EQ(first.size(), method == kSha1 ? 40u : 32u);
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
        EXPECT_EQ(FileDigest(path, method), first);
        // The pattern is generated anew with the same size and seed, so this compares the file's
        // digest with that of the bytes in memory.
        EXPECT_EQ(first, BytesDigest(PatternBytes(100000, 3), method));
    }
}

TEST(FileDigestFiles, WhatCannotBeReadGivesEmptyText) {
    testing::TempFolder folder;
    const std::string file = folder.WriteFile("file", "content");
    const std::string subfolder = folder.MakeFolder("sub");
    const std::string link = folder / "link";
    // The link points to a readable file, so an empty result comes from refusing the link and not
    // from a missing target.
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string fifo = folder / "fifo";
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string unreadable = folder.WriteFile("unreadable", "secret");
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);

    struct Case {
        std::string Path;
        const char* Why;
    };
    // Most of these would yield a digest or hang if a check were dropped. The path with a zero
    // byte, for instance, would be cut by a C string at the name of the existing file, and that
    // file's digest would be returned.
    std::vector<Case> cases = {
        {folder / "missing", "missing"},
        {file + "/", "a file path with a trailing slash"},
        {subfolder, "a folder"},
        {link, "a symbolic link, which is never followed"},
        {fifo, "a pipe, which must not block"},
        // A regular file whose first read fails: a read error must not pass for a digest.
        {"/proc/self/mem", "a read error"},
        {file + std::string(1, '\0') + "ignored", "a zero byte inside the path"},
        {"", "an empty path"},
    };
    // Root reads a file whatever its mode says, so this case holds only for other users.
    if (::geteuid() != 0) cases.push_back({unreadable, "no read permission"});
    for (const Case& c : cases)
        for (const int method : {kMd4, kMd5, kSha1}) EXPECT_EQ(FileDigest(c.Path, method), "") << c.Why;
    EXPECT_EQ(FileDigest(file, 7), "");
    // A default string_view has a null pointer and length 0; it counts as the empty message, not
    // as an error.
    EXPECT_EQ(BytesDigest(std::string_view(), kMd5), "d41d8cd98f00b204e9800998ecf8427e");
}

// Counts what a digest reads, and sets the stop flag once a given amount has been read.
struct StopDuringDigest {
    // The members are static because the read hook is a plain function pointer and carries no
    // state of its own. They keep their values between runs, so each run has to reset them.
    static inline std::atomic<bool> Stop{false};
    static inline std::uint64_t StopAfter = 0;
    static inline std::uint64_t Read = 0;
    static inline std::uint64_t ReadAfterStop = 0;

    static void Count(std::size_t bytes) {
        // The flag is tested before this call may set it, so the read that reaches StopAfter is
        // not counted as one after the stop.
        if (Stop.load()) ReadAfterStop += bytes;
        Read += bytes;
        if (Read >= StopAfter) Stop.store(true);
    }
};

TEST(FileDigestFiles, AStopEndsTheDigestOfALargeFileWithinEightMebibytes) {
    testing::TempFolder folder;
    const std::string path = folder / "large";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Extending the file writes no data, yet a full digest would have to read 2 GiB of zeros,
    // which leaves ample room to stop early.
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);  // 2 GiB, sparse
    ::close(fd);
    const Result<fs::FolderHandle> parent = fs::OpenRoot(folder.Path(), fs::FolderUse::Reach);
    ASSERT_TRUE(parent.Ok());

    // Stops at several points against the 8 MiB rhythm of the checks, the first before any check.
    for (const std::uint64_t stopAfter :
         {std::uint64_t{1}, std::uint64_t{5} << 20, std::uint64_t{8} << 20, (std::uint64_t{100} << 20) + 12345}) {
        StopDuringDigest::Stop.store(false);
        StopDuringDigest::StopAfter = stopAfter;
        StopDuringDigest::Read = 0;
        StopDuringDigest::ReadAfterStop = 0;
        // Installed after the counters are reset and removed right after the digest, so no other
        // reads are counted.
        SetDigestReadHook(&StopDuringDigest::Count);
        const std::string digest = FileDigestAt(parent.Value(), "large", kMd5, &StopDuringDigest::Stop);
        SetDigestReadHook(nullptr);
        EXPECT_EQ(digest, "") << stopAfter;
        // A file that could not be opened would also give empty text and zero counts, and so pass
        // the other checks. The raised flag proves that reading got as far as stopAfter.
        EXPECT_TRUE(StopDuringDigest::Stop.load()) << stopAfter;
        EXPECT_LE(StopDuringDigest::ReadAfterStop, std::uint64_t{8} << 20) << stopAfter;
        // Shows that the digest ended before the end of the file, which the empty text alone would
        // not prove.
        EXPECT_LT(StopDuringDigest::Read, std::uint64_t{2} << 30) << stopAfter;
    }
}

}  // namespace
}  // namespace vantro::engine
