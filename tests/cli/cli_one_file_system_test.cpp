// vantro-cli -x: a folder on another file system than its root is left out on both sides, so its
// copy on the other side is kept, and the error log says so once per mount point.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/one_file_system.h"
#include "cli_process.h"
#include "cli_tree_safety.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

// Counts matches that do not overlap, since each search resumes behind the whole match. The part
// must not be empty, or the search would stay at the same place for ever.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(OneFileSystem, MountPointsBelowARootAreFoundWithTheirEscapesUndone) {
    // In each line the fifth field is the mount point, and \040 in it is a space in octal. The
    // last line ends without a newline, so the end of the text has to close a line too.
    const std::string table =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 0:40 / /srv/data rw - tmpfs tmpfs rw\n"
        "31 30 0:41 / /srv/data/in\\040side rw - tmpfs tmpfs rw\n"
        "32 22 0:42 / /srv/database rw - tmpfs tmpfs rw\n"
        "33 30 0:43 / /srv/data/deep/er rw - tmpfs tmpfs rw";
    // Each root ends in a slash: /srv/database begins with /srv/data but not with /srv/data/, so
    // it is not below that root. A mount point that is the root itself is not listed, and the rest
    // come relative to the root in the table's order.
    const struct {
        const char* Root;
        std::vector<std::string> Found;
    } cases[] = {
        {"/srv/data/", {"in side", "deep/er"}},
        {"/srv/", {"data", "data/in side", "database", "data/deep/er"}},
        {"/srv/data/deep/er/", {}},
        {"/", {"srv/data", "srv/data/in side", "srv/database", "srv/data/deep/er"}},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::MountPointsBelow(table, c.Root), c.Found) << c.Root;
    // Each character but the slash gets a backslash, so the * stands for itself, and a slash is
    // put at both ends.
    EXPECT_EQ(cli::ExactFolderPattern("a b/*x"), "/\\a\\ \\b/\\*\\x/");
}

class CliOneFileSystem : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;
    std::vector<std::string> mounted_;

    ~CliOneFileSystem() override {
        // Runs before the members are destroyed, so the mounts are off before the temp folders go.
        // The last mount comes off first, and MNT_DETACH lets go even of a busy one.
        for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    }

    // A small tmpfs at path, or false when this machine allows no mount.
    bool MountTmpfs(const std::string& path) {
        fs::create_directories(path);
        // A failed mount is not noted for unmounting, and errno is left for the caller's skip
        // message.
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
        mounted_.push_back(path);
        return true;
    }

    [[nodiscard]] std::string ErrorLog() const {
        return ReadWholeFile(home_.Folder() / "home/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
    }
};

TEST_F(CliOneFileSystem, AFolderOnAnotherFileSystemIsLeftOutOnBothSides) {
    source_.WriteFile("a.txt", "a");
    if (!MountTmpfs(source_ / "media"))
        VANTRO_SKIP_BECAUSE(std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno));
    // Written after the mount, so the file lies on the tmpfs and not in the folder beneath it.
    source_.WriteFile("media/inside.txt", "on the stick");
    // The source has no such file, so a plain mirror would delete it.
    destination_.WriteFile("media/earlier.txt", "the copy from before");
    source_.WriteFile("kept/new.txt", "n");
    ASSERT_TRUE(MountTmpfs(destination_ / "kept"));
    destination_.WriteFile("kept/old.txt", "on the destination's own mount");

    for (const char* flag : {"-x", "--one-file-system"}) {
        SCOPED_TRACE(flag);
        const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), flag});
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        EXPECT_EQ(ReadWholeFile(destination_ / "a.txt"), "a");
        EXPECT_EQ(ReadWholeFile(destination_ / "media/earlier.txt"), "the copy from before");
        EXPECT_FALSE(fs::exists(destination_ / "media/inside.txt"));
        EXPECT_EQ(ReadWholeFile(destination_ / "kept/old.txt"), "on the destination's own mount");
        EXPECT_FALSE(fs::exists(destination_ / "kept/new.txt"));
        const std::string log = ErrorLog();
        // In the second round earlier runs with the same home have already met these mounts, and
        // the count must still be one.
        EXPECT_EQ(Count(log, (source_ / "media/") + " - skipped: another file system"), 1u) << log;
        EXPECT_EQ(Count(log, (destination_ / "kept/") + " - skipped: another file system"), 1u) << log;
        const ProcessResult quiet = RunCli({"sync", source_.Path(), destination_.Path(), flag, "-q"});
        EXPECT_EQ(quiet.Errors, "") << "a note, not an error";
    }

    // Without it, the mounts are mirrored like any folder.
    const ProcessResult crossing = RunCli({"sync", source_.Path(), destination_.Path()});
    EXPECT_EQ(crossing.ExitStatus, 0) << crossing.Errors;
    EXPECT_EQ(ReadWholeFile(destination_ / "media/inside.txt"), "on the stick");
    // With the mount crossed, old.txt is an entry the source's kept folder lacks, so it is
    // deleted.
    EXPECT_FALSE(fs::exists(destination_ / "kept/old.txt"));
}

}  // namespace
}  // namespace vantro::testing
