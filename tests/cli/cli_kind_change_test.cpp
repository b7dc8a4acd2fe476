// vantro-cli where entries changed their kind between runs: each is replaced by the source's kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;

// Kind and what a mirror must carry of each entry: content or link target, and a file's time.
std::map<std::string, std::string> Kinds(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        std::string text;
        if (S_ISLNK(info.st_mode))
            text = "link " + fs::read_symlink(it->path()).string();
        else if (S_ISDIR(info.st_mode))
            text = "folder";
        else
            text = "file " + ReadWholeFile(path) + " " + std::to_string(info.st_mtim.tv_sec);
        entries[path.substr(root.size())] = text;
    }
    return entries;
}

void SetTime(const std::string& path, std::time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliKindChange : public ::testing::Test {
protected:
    // Each pair has the same size and time on both sides, so only the kind (or a link's target) tells.
    void WriteChangedKinds() {
        source_.WriteFile("was-folder", "now a file");
        destination_.WriteFile("was-folder/deep/old.txt", "old");
        source_.WriteFile("was-file/inside.txt", "now in a folder");
        destination_.WriteFile("was-file", "f");
        ::symlink("target", (source_ / "was-plain").c_str());
        destination_.WriteFile("was-plain", "target");
        source_.WriteFile("was-link", "target");
        ::symlink("target", (destination_ / "was-link").c_str());
        ::symlink("north", (source_ / "retargeted").c_str());
        ::symlink("south", (destination_ / "retargeted").c_str());
        for (const char* name : {"was-plain", "was-link", "retargeted"}) {
            SetTime(source_ / name, 1500000000);
            SetTime(destination_ / name, 1500000000);
        }
    }

    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;
};

TEST_F(CliKindChange, EveryEntryTakesTheSourcesKindInEitherPhaseOrder) {
    for (const char* order : {"--add", "--delete-first"}) {
        SCOPED_TRACE(order);
        fs::remove_all(source_.Path());
        fs::remove_all(destination_.Path());
        fs::create_directory(source_.Path());
        fs::create_directory(destination_.Path());
        WriteChangedKinds();

        const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--content", "md5", order});
        ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
        EXPECT_TRUE(Contains(run.Errors, "Synchronization done. (")) << run.Errors;
        EXPECT_EQ(Kinds(destination_.Path()), Kinds(source_.Path()));

        const ProcessResult again = RunCli({"analyze", source_.Path(), destination_.Path(), "--content", "md5"});
        EXPECT_EQ(again.ExitStatus, 0) << again.Errors;
        EXPECT_FALSE(Contains(again.Output, "+ ")) << again.Output;
        EXPECT_FALSE(Contains(again.Output, "- ")) << again.Output;
    }
}

TEST_F(CliKindChange, AFolderInAFilesWayStaysWhenNothingMayBeDeleted) {
    source_.WriteFile("was-folder", "now a file");
    destination_.WriteFile("was-folder/kept.txt", "kept");

    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--no-remove"});
    EXPECT_NE(run.ExitStatus, 0);
    EXPECT_EQ(ReadWholeFile(destination_ / "was-folder/kept.txt"), "kept");
    EXPECT_TRUE(
        Contains(run.Output + run.Errors, "a folder stands at this name, and deleting from the destination is off"))
        << run.Output << run.Errors;
}

// The plan lists and counts what is below a folder that a file replaces, --max-delete guards it, the
// trash takes it, and what the plan keeps (here an excluded folder) keeps the folder: the file's copy
// fails naming it, in either phase order.
TEST_F(CliKindChange, AFolderGivesWayToAFileOnlyByTheDeletionsThePlanShows) {
    for (const char* order : {"--add", "--delete-first"}) {
        SCOPED_TRACE(order);
        fs::remove_all(source_.Path());
        fs::remove_all(destination_.Path());
        fs::remove_all(home_.Home() + "/.local/share/Trash");
        fs::create_directory(source_.Path());
        fs::create_directory(destination_.Path());
        source_.WriteFile("was-folder", "now a file");
        destination_.WriteFile("was-folder/old.txt", "old");
        destination_.WriteFile("was-folder/deep/older.txt", "older");
        for (const char* name : {"a.js", "b.js", "c.js"})
            destination_.WriteFile(std::string("was-folder/node_modules/") + name, name);
        const std::map<std::string, std::string> before = Kinds(destination_.Path());
        const std::vector<std::string> excluding = {source_.Path(), destination_.Path(), "--exclude", "node_modules/",
                                                    order};
        const auto with = [&excluding](std::vector<std::string> front, std::vector<std::string> back) {
            front.insert(front.end(), excluding.begin(), excluding.end());
            front.insert(front.end(), back.begin(), back.end());
            return front;
        };

        const ProcessResult plan = RunCli(with({"analyze"}, {}));
        EXPECT_EQ(plan.ExitStatus, 0) << plan.Errors;
        EXPECT_TRUE(Contains(plan.Output, "+ was-folder\t")) << plan.Output;
        EXPECT_TRUE(Contains(plan.Output, "- was-folder/old.txt\t")) << plan.Output;
        EXPECT_TRUE(Contains(plan.Output, "- was-folder/deep/older.txt\t")) << plan.Output;
        EXPECT_TRUE(Contains(plan.Output, "2 file(s) have to be deleted from destination folder")) << plan.Output;
        EXPECT_FALSE(Contains(plan.Output, "node_modules")) << plan.Output;

        const ProcessResult refused = RunCli(with({"sync"}, {"--max-delete", "1"}));
        EXPECT_EQ(refused.ExitStatus, 2) << refused.Errors;
        EXPECT_EQ(Kinds(destination_.Path()), before);

        const ProcessResult run = RunCli(with({"sync"}, {"--max-delete", "2", "--recycle"}));
        EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
        EXPECT_TRUE(Contains(run.Errors, destination_ / "was-folder" +
                                             " - FAILED to create: a folder stands at this name and keeps "
                                             "was-folder/node_modules, which is excluded"))
            << run.Errors;
        EXPECT_TRUE(Contains(run.Errors, "Synchronisierung failed!! Not copied: 1, not deleted: 0 (")) << run.Errors;
        std::map<std::string, std::string> kept;
        for (const auto& [path, kind] : before)
            if (Contains(path, "node_modules")) kept[path] = kind;
        kept["was-folder"] = "folder";
        EXPECT_EQ(Kinds(destination_.Path()), kept);
        const std::string trash = home_.Home() + "/.local/share/Trash/files/";
        EXPECT_EQ(ReadWholeFile(trash + "old.txt"), "old");
        EXPECT_EQ(ReadWholeFile(trash + "older.txt"), "older");

        // Once the exclude is gone the plan deletes the rest, and the file takes the folder's place.
        const ProcessResult whole = RunCli({"sync", source_.Path(), destination_.Path(), order});
        EXPECT_EQ(whole.ExitStatus, 0) << whole.Errors;
        EXPECT_EQ(Kinds(destination_.Path()), Kinds(source_.Path()));
    }
}

// A link pointed elsewhere, with a target of the same length and the same time, is updated without
// a content or date test too.
TEST_F(CliKindChange, ALinkPointedElsewhereIsUpdatedWhateverTheTests) {
    ::symlink("north", (source_ / "retargeted").c_str());
    ::symlink("south", (destination_ / "retargeted").c_str());
    SetTime(source_ / "retargeted", 1500000000);
    SetTime(destination_ / "retargeted", 1500000000);

    const ProcessResult plan = RunCli({"analyze", source_.Path(), destination_.Path(), "--no-date", "--no-size"});
    EXPECT_TRUE(Contains(plan.Output, "+ retargeted\t")) << plan.Output;
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--no-date"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_EQ(fs::read_symlink(destination_ / "retargeted"), "north");
}

// Without adding, an entry of another kind is not replaced, nor counted as held back: with nothing
// deleted either, the plan is empty and the sync done.
TEST_F(CliKindChange, WithoutAddingAnotherKindStaysAndNothingFails) {
    WriteChangedKinds();
    // Not another kind: a link's update.
    fs::remove(source_ / "retargeted");
    fs::remove(destination_ / "retargeted");
    const std::map<std::string, std::string> before = Kinds(destination_.Path());

    const ProcessResult plan = RunCli({"analyze", source_.Path(), destination_.Path(), "--no-add", "--no-remove"});
    EXPECT_EQ(plan.ExitStatus, 0) << plan.Errors;
    EXPECT_FALSE(Contains(plan.Output, "+ ")) << plan.Output;
    EXPECT_FALSE(Contains(plan.Output, "- ")) << plan.Output;
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--no-add", "--no-remove"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_TRUE(Contains(run.Errors, "Synchronization done. (")) << run.Errors;
    EXPECT_EQ(Kinds(destination_.Path()), before);
}

}  // namespace
}  // namespace vantro::testing
