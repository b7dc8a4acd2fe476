/*
 * Checks how entries are classified, measured and dated, using real files, links and a fifo in
 * temporary folders. LookAt tells the kinds apart without following a final link, and FileExists,
 * FolderExists and FileSizeOf have to agree with it on the same paths. Absence is an ordinary
 * answer, while a path that cannot be examined is an error. The date test depends on the
 * process-wide TZ variable, so a guard object sets it and restores it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "support/temp_folder.h"
#include "sync/entry_helpers.h"
#include "sync/file_operations.h"

namespace vantro::sync {
namespace {

using testing::SetTimes;
using testing::TempFolder;

// Sets TZ for the life of the object and puts the previous value back.
class TimeZone {
public:
    explicit TimeZone(const char* rule) {
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // once setenv changes the variable.
        if (const char* value = std::getenv("TZ")) saved_ = value;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    // An unset TZ is unset again rather than set to an empty text, which the C library would read
    // as UTC instead of the system's zone.
    ~TimeZone() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore TZ a second time, possibly while another object still relies on its own
    // rule.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(LookAt, TellsEntriesApartWithoutFollowingLinks) {
    const TempFolder folder;
    folder.WriteFile("file.txt", "12345");
    folder.MakeFolder("folder");
    ASSERT_EQ(::symlink("folder", (folder / "link-to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere/at/all", (folder / "dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);

    struct Case {
        const char* Name;
        EntryKind Kind;
        bool File;
        bool Folder;
        // -1 means that the size is not checked for this entry.
        std::int64_t Size;
    };
    const Case cases[] = {
        {"file.txt", EntryKind::File, true, false, 5},
        {"folder", EntryKind::Folder, false, true, -1},
        {"link-to-folder", EntryKind::Link, true, false, 6},  // the length of the target text
        {"dangling", EntryKind::Link, true, false, 14},
        {"fifo", EntryKind::Special, true, false, 0},
        {"missing", EntryKind::Missing, false, false, -1},
        {"file.txt/below", EntryKind::Missing, false, false, -1},  // ENOTDIR is absence too
        // A trailing "/" names a real folder only; it never follows a link to one.
        {"folder/", EntryKind::Folder, false, true, -1},
        {"link-to-folder/", EntryKind::Missing, false, false, -1},
        {"file.txt/", EntryKind::Missing, false, false, -1},
    };
    for (const Case& c : cases) {
        const Result<EntryInfo> info = LookAt(folder / c.Name);
        // A missing entry is a successful look with the kind Missing, so this must hold for the
        // absent names too.
        ASSERT_TRUE(info.Ok()) << c.Name;
        EXPECT_EQ(info->Kind, c.Kind) << c.Name;
        EXPECT_EQ(FileExists(folder / c.Name), c.File) << c.Name;
        EXPECT_EQ(FolderExists(folder / c.Name), c.Folder) << c.Name;
        if (c.Size >= 0) {
            const Result<std::int64_t> size = FileSizeOf(folder / c.Name);
            ASSERT_TRUE(size.Ok()) << c.Name;
            EXPECT_EQ(size.Value(), c.Size) << c.Name;
        }
    }
}

TEST(LookAt, CannotTellIsNotAbsent) {
    const TempFolder folder;
    // The link names itself, so resolving it as a folder on the way to file.txt never ends and the
    // system gives ELOOP.
    ASSERT_EQ(::symlink("loop", (folder / "loop").c_str()), 0);
    const Result<EntryInfo> looped = LookAt(folder / "loop/file.txt");
    ASSERT_FALSE(looped.Ok());
    EXPECT_EQ(looped.Error().Code, ELOOP);
    EXPECT_FALSE(looped.Error().IsAbsence());
    EXPECT_FALSE(FileExists(folder / "loop/file.txt"));

    if (::geteuid() == 0) return;  // permissions do not stop root
    folder.WriteFile("closed/file.txt", "x");
    ASSERT_EQ(::chmod((folder / "closed").c_str(), 0), 0);
    const Result<EntryInfo> closed = LookAt(folder / "closed/file.txt");
    ASSERT_FALSE(closed.Ok());
    EXPECT_EQ(closed.Error().Code, EACCES);
}

TEST(FileSizeOf, GivesTheWhole64BitSize) {
    const TempFolder folder;
    const std::string path = folder.WriteFile("big.bin", "");
    // 5 * 2^30 + 7 is 5368709127; cut to 32 bits it would come back as 1073741831.
    const std::int64_t size = (std::int64_t{5} << 30) + 7;  // sparse: takes no space
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
    const Result<std::int64_t> found = FileSizeOf(path);
    ASSERT_TRUE(found.Ok());
    EXPECT_EQ(found.Value(), size);

    // A folder has no file size, so it is reported as absent just like a name that does not exist.
    for (const std::string& absent : {folder / "missing", folder.Path()}) {
        const Result<std::int64_t> missing = FileSizeOf(absent);
        ASSERT_FALSE(missing.Ok()) << absent;
        EXPECT_TRUE(missing.Error().IsAbsence()) << absent;
    }
}

TEST(LocalDateText, UsesTheTimeZoneRuleOfThatDateAndMovesByTheOffset) {
    // POSIX rules count the offset westward, so CET-1 is one hour ahead of UTC. Summer time runs
    // from the last Sunday of March to the last Sunday of October.
    const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const TempFolder folder;
    const std::string path = folder.WriteFile("file.txt", "x");
    struct Case {
        std::time_t Utc;
        int OffsetMinutes;
        const char* Expected;
    };
    const Case cases[] = {
        {1609502400, 0, "2021-01-01 13:00:00"},        // 2021-01-01 12:00 UTC, winter time
        {1625140800, 0, "2021-07-01 14:00:00"},        // 2021-07-01 12:00 UTC, summer time
        {1609502400, -13 * 60, "2020-12-31 23:59:59"}  // a span carries into day, month and year
    };
    for (const Case& c : cases) {
        // For the third case 11:59:59 UTC is 12:59:59 local time, and 13 hours less is 23:59:59 on
        // the day before.
        const std::time_t utc = c.OffsetMinutes < 0 ? c.Utc - 1 : c.Utc;
        // One time is a nanosecond short of the next second, so a date rounded up from it would
        // not match the expected text.
        ASSERT_TRUE(SetTimes(path, {utc, 0}, {utc, 999999999}));
        EXPECT_EQ(LocalDateText(path, c.OffsetMinutes), c.Expected);
        EXPECT_EQ(FormatLocalDate(utc, c.OffsetMinutes), c.Expected);
    }
    EXPECT_EQ(LocalDateText(folder / "missing", 0), "");
    EXPECT_EQ(LocalDateText(folder.Path(), 0), "") << "a folder row's path names no file";
}

}  // namespace
}  // namespace vantro::sync
