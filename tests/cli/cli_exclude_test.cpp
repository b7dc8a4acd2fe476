// vantro-cli --exclude and --exclude-from: what they match is left out on both sides.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli_process.h"
#include "cli_tree_safety.h"
#include "store/program_model.h"
#include "store/task_file.h"
#include "support/layer_names.h"
#include "support/temp_folder.h"

namespace vantro::testing {
namespace {

namespace fs = std::filesystem;
using cli::ParseCommandLine;
using cli::SettingsOverrides;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Calls the parser directly, without a child process. The order has to survive because a later
// pattern can overrule an earlier one.
TEST(CliExcludeOptions, PatternsAndFilesKeepTheirCommandLineOrder) {
    const cli::ParsedCommandLine parsed =
        ParseCommandLine({"sync", "/s", "/d", "--exclude", "*.tmp", "--exclude-from=list.txt", "--exclude=!keep.tmp",
                          "--exclude", "--x"});
    ASSERT_EQ(parsed.Outcome, cli::ParseOutcome::Run) << parsed.Error;
    // The flag tells a file (true) from a pattern (false), so both kinds share one ordered list.
    // The last "--x" shows that the argument after --exclude is taken as a pattern even if it
    // looks like an option.
    EXPECT_EQ(parsed.Options.Overrides.Exclude,
              (std::vector<SettingsOverrides::ExcludeSource>{
                  {false, "*.tmp"}, {true, "list.txt"}, {false, "!keep.tmp"}, {false, "--x"}}));
    // An option at the end of the line has no value left to take, which is a usage error and not
    // an empty pattern.
    EXPECT_EQ(ParseCommandLine({"sync", "/s", "/d", "--exclude"}).Outcome, cli::ParseOutcome::UsageError);
    EXPECT_EQ(ParseCommandLine({"sync", "/s", "/d", "--exclude-from"}).Outcome, cli::ParseOutcome::UsageError);
}

TEST(CliExcludeOptions, AFileGivesOnePatternALineAfterThePatternsBeforeIt) {
    TempFolder folder;
    const std::string list = folder.WriteFile("list.txt", "# generated\r\nbuild/\r\n\r\n*.o\n");
    std::vector<std::string> patterns{"from the task"};
    std::string error;
    // New patterns go behind those already in the list, and the file is expanded at its own place
    // between "a" and "!b.o". Its comment line, its blank line and the carriage returns are
    // dropped, which leaves "build/" and "*.o".
    ASSERT_TRUE(cli::ReadExcludePatterns({{false, "a"}, {true, list}, {false, "!b.o"}}, patterns, error)) << error;
    EXPECT_EQ(patterns, (std::vector<std::string>{"from the task", "a", "build/", "*.o", "!b.o"}));
    EXPECT_FALSE(cli::ReadExcludePatterns({{true, folder / "missing.txt"}}, patterns, error));
    EXPECT_TRUE(Contains(error, "missing.txt")) << error;
    EXPECT_FALSE(cli::ReadExcludePatterns({{true, folder.Path()}}, patterns, error)) << "a folder is no list";
}

// lists_ holds pattern and task files outside both trees, so they are neither mirrored nor deleted
// by the run under test.
class CliExclude : public ::testing::Test {
protected:
    IsolatedHome home_;
    TempFolder source_;
    TempFolder destination_;
    TempFolder lists_;
};

TEST_F(CliExclude, ExcludedEntriesAreLeftOutOnBothSidesAndTheDestinationCopiesKept) {
    source_.WriteFile("app/main.js", "main\n");
    source_.WriteFile("app/node_modules/lib/index.js", "new lib\n");
    source_.WriteFile("scratch.tmp", "scratch\n");
    source_.WriteFile("deep/er/cache.tmp", "cache\n");
    source_.WriteFile("deep/er/kept.txt", "kept\n");
    // A file named like the folder pattern is no folder: it is mirrored.
    source_.WriteFile("node_modules", "a file\n");
    // The content differs from the source's on purpose: "old lib" has to survive, which shows that
    // an excluded file is not updated either.
    destination_.WriteFile("app/node_modules/lib/index.js", "old lib\n");
    destination_.WriteFile("app/node_modules/only-here.js", "only here\n");
    destination_.WriteFile("old.tmp", "old\n");
    destination_.WriteFile("gone.txt", "gone\n");
    // Together with --empty-folders this tests that a folder holding nothing but an excluded entry
    // is not removed as empty.
    destination_.MakeFolder("empty/node_modules");

    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--exclude", "node_modules/",
                                      "--exclude", "*.tmp", "--empty-folders"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination_ / "app/main.js"), "main\n");
    EXPECT_EQ(ReadWholeFile(destination_ / "deep/er/kept.txt"), "kept\n");
    EXPECT_EQ(ReadWholeFile(destination_ / "node_modules"), "a file\n");
    EXPECT_FALSE(fs::exists(destination_ / "gone.txt"));
    EXPECT_FALSE(fs::exists(destination_ / "scratch.tmp"));
    EXPECT_FALSE(fs::exists(destination_ / "deep/er/cache.tmp"));
    EXPECT_EQ(ReadWholeFile(destination_ / "app/node_modules/lib/index.js"), "old lib\n");
    EXPECT_EQ(ReadWholeFile(destination_ / "app/node_modules/only-here.js"), "only here\n");
    EXPECT_EQ(ReadWholeFile(destination_ / "old.tmp"), "old\n");
    // A folder whose only entry is excluded is not empty: it and its content stay.
    EXPECT_TRUE(fs::is_directory(destination_ / "empty/node_modules"));
    // The slash matters: the plain file node_modules is mirrored and may be listed, while a path
    // through an excluded folder would contain "node_modules/".
    EXPECT_FALSE(Contains(run.Output, "node_modules/")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, ".tmp")) << run.Output;
}

TEST_F(CliExclude, AFolderExcludedOnOneSideOnlyIsNotReplacedByTheOtherSidesFile) {
    source_.WriteFile("cache", "a file in the source\n");
    destination_.WriteFile("cache/inside.bin", "protected\n");
    // "cache/" matches folders only, so the source's file is not excluded, but its place is taken
    // by an excluded folder. The folder wins and the run still ends with 0.
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--exclude", "cache/"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination_ / "cache/inside.bin"), "protected\n");
}

TEST_F(CliExclude, PatternsFromAFileAndNegationsWhereTheLastWins) {
    source_.WriteFile("a.log", "a\n");
    source_.WriteFile("keep.log", "keep\n");
    source_.WriteFile("sub/b.log", "b\n");
    // "*.log" matches both logs at the top, then the later "!keep.log" takes keep.log back in, so
    // a.log alone of the two is left out.
    const std::string list = lists_.WriteFile("exclude.txt", "# logs\r\n*.log\r\n\r\n!keep.log\r\n");
    const ProcessResult run =
        RunCli({"sync", source_.Path(), destination_.Path(), "--exclude-from", list, "--exclude", "/sub/"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "a.log"));
    EXPECT_EQ(ReadWholeFile(destination_ / "keep.log"), "keep\n");
    EXPECT_FALSE(fs::exists(destination_ / "sub"));

    // A list that cannot be read ends the run with status 2; carrying on without its patterns
    // could delete what they were meant to protect.
    const ProcessResult missing =
        RunCli({"sync", source_.Path(), destination_.Path(), "--exclude-from", lists_ / "none.txt"});
    EXPECT_EQ(missing.ExitStatus, 2) << missing.Errors;
    EXPECT_TRUE(Contains(missing.Errors, "none.txt")) << missing.Errors;
}

TEST_F(CliExclude, PatternsFromStandardInput) {
    source_.WriteFile("a.log", "a\n");
    source_.WriteFile("keep.log", "keep\n");
    ProcessOptions piped;
    piped.Input = ChildInput::Text;
    piped.InputText = "*.log\n!keep.log\n";
    // "-" in place of a file name reads the patterns from standard input, here the text piped to
    // the child.
    const ProcessResult run = RunCli({"sync", source_.Path(), destination_.Path(), "--exclude-from", "-"}, piped);
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "a.log"));
    EXPECT_EQ(ReadWholeFile(destination_ / "keep.log"), "keep\n");
}

TEST_F(CliExclude, ATaskRunAddsTheCommandLinePatternsToTheTasks) {
    source_.WriteFile("a.tmp", "a\n");
    source_.WriteFile("b.bak", "b\n");
    source_.WriteFile("c.txt", "c\n");
    ProgramModel model;
    model.SourceFolder = source_.Path();
    model.DestinationFolder = destination_.Path();
    // The child has no terminal to answer from, so a task that asks could not run through.
    model.Settings.AskOperation = false;
    model.Settings.ExcludePatterns = {"*.tmp"};
    const std::string task = lists_ / "job.vtrt";
    ASSERT_TRUE(SaveTask(model, task));
    // The task file takes the place of both folders. Its own pattern keeps out a.tmp and the
    // command line's keeps out b.bak, so neither list replaces the other.
    const ProcessResult run = RunCli({"sync", task, "--exclude", "*.bak"});
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    EXPECT_FALSE(fs::exists(destination_ / "a.tmp"));
    EXPECT_FALSE(fs::exists(destination_ / "b.bak"));
    EXPECT_TRUE(fs::exists(destination_ / "c.txt"));
}

// An unreadable folder that is excluded is never opened, so no line says it cannot be read.
TEST_F(CliExclude, AnExcludedFolderIsNeverOpened) {
    source_.WriteFile("top.txt", "top\n");
    source_.WriteFile("locked/secret.txt", "secret\n");
    destination_.WriteFile("locked/kept.txt", "kept\n");
    // Mode 0 shuts out even the owner, but not root, who passes permission checks. That is why the
    // next step drops root.
    ASSERT_EQ(::chmod((source_ / "locked").c_str(), 0), 0);
    ProcessOptions options;
    if (::geteuid() == 0) {
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty()) VANTRO_SKIP_BECAUSE("setpriv is not installed, so the run cannot drop root");
        // Starts the program as user and group 65534 without extra groups, so the closed folder
        // stops it as it would an ordinary user.
        options.Launcher = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        // The other user has to be able to enter the source, and below it is made owner of the
        // destination and the home folder because the run writes there.
        ASSERT_EQ(::chmod(source_.Path().c_str(), 0755), 0);
        ChownTree(destination_.Path(), 65534, 65534);
        ChownTree(home_.Folder().Path(), 65534, 65534);
    }
    // Without the pattern the same run says it (the proof that the folder stops a reader).
    const ProcessResult unexcluded = RunCli({"analyze", source_.Path(), destination_.Path()}, options);
    EXPECT_TRUE(Contains(unexcluded.Errors, std::strerror(EACCES))) << unexcluded.Errors;

    const ProcessResult run =
        RunCli({"sync", source_.Path(), destination_.Path(), "--exclude", "/locked/", "--no-log"}, options);
    // Opened again before the checks, so that the folder can be cleaned up even if one of them
    // fails.
    ASSERT_EQ(::chmod((source_ / "locked").c_str(), 0755), 0);
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    // Any mention of the folder in the error output would mean that the run had tried to read it.
    EXPECT_FALSE(Contains(run.Errors, "locked")) << run.Errors;
    EXPECT_EQ(ReadWholeFile(destination_ / "top.txt"), "top\n");
    EXPECT_EQ(ReadWholeFile(destination_ / "locked/kept.txt"), "kept\n");
}

}  // namespace
}  // namespace vantro::testing
