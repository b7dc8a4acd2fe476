/*
 * Checks how startup arguments are turned into a StartupCommand: the task to open, the folders to
 * fill in, whether to run unattended, what to print, and a notice about anything not understood.
 * Three tables hold one command line per row, for tasks, for printing flags and for folders. Where
 * folders matter, ParseCommandLine is given a function that decides what counts as one, so those
 * rows need no real folders. ShouldStartRun then has the last word on a run, knowing whether a
 * task is open.
 */
#include "ui/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantro::ui {
namespace {

using Run = StartupCommand::Run;

struct CommandLineCase {
    const char* Name;
    // The views point to string literals, which live as long as the program, so the parameters can
    // be kept until the tests run.
    std::vector<std::string_view> Arguments;
    std::string TaskPath;
    Run RunRequest;
    // Set where the run depends on the task: it may start only once that task is open.
    bool RunNeedsTask;
    // A text the notice must hold, or "" for no notice.
    std::string Notice;
};

// Spells out the expected decision along with the arguments, so a failed row can be read without
// looking up the table.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.Name << ": " << ::testing::PrintToString(c.Arguments) << " opens " << ::testing::PrintToString(c.TaskPath)
         << (c.RunRequest == Run::None ? ", runs nothing" : ", runs unattended")
         << (c.RunNeedsTask ? " once a task is open" : "") << (c.Notice.empty() ? "" : ", notice: " + c.Notice);
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Decides) {
    const CommandLineCase& c = GetParam();
    const StartupCommand command = ParseCommandLine(c.Arguments);
    EXPECT_EQ(command.TaskPath, c.TaskPath);
    EXPECT_EQ(command.RunRequest, c.RunRequest);
    EXPECT_EQ(command.RunNeedsTask, c.RunNeedsTask);
    // An expected empty notice needs its own comparison: every text contains the empty string, so
    // HasSubstr would accept any notice.
    if (c.Notice.empty()) {
        EXPECT_EQ(command.Notice, "");
    } else {
        EXPECT_THAT(command.Notice, ::testing::HasSubstr(c.Notice));
    }
}

// Two endings behave differently: .vtrt needs the exact word run after it, while .vtrta runs by
// itself and merely reports further arguments as ignored. Letter case is ignored in the ending but
// not in the word, so "/t/JOB.VTRT" with "run" runs and "/t/job.vtrt" with "RUN" only opens.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, "", Run::None, false, ""},
        CommandLineCase{"TaskAloneOnlyOpens", {"/t/job.vtrt"}, "/t/job.vtrt", Run::None, false, ""},
        CommandLineCase{"TaskAndRunRuns", {"/t/job.vtrt", "run"}, "/t/job.vtrt", Run::SynchronizeUnattended, true, ""},
        CommandLineCase{"CapitalsCount", {"/t/JOB.VTRT", "run"}, "/t/JOB.VTRT", Run::SynchronizeUnattended, true, ""},
        // Only the literal word runs a task: a dry-run flag, a typo, another word or a second file
        // open the task and say why nothing ran.
        CommandLineCase{"ShortDryRunOnlyOpens", {"/t/job.vtrt", "-n"}, "/t/job.vtrt", Run::None, false, "\"-n\""},
        CommandLineCase{
            "LongDryRunOnlyOpens", {"/t/job.vtrt", "--dry-run"}, "/t/job.vtrt", Run::None, false, "\"--dry-run\""},
        CommandLineCase{"CapitalRunOnlyOpens", {"/t/job.vtrt", "RUN"}, "/t/job.vtrt", Run::None, false, "\"RUN\""},
        CommandLineCase{"TypoOnlyOpens", {"/t/job.vtrt", "rnu"}, "/t/job.vtrt", Run::None, false, "\"rnu\""},
        CommandLineCase{"EmptyWordOnlyOpens", {"/t/job.vtrt", ""}, "/t/job.vtrt", Run::None, false, "\"\""},
        CommandLineCase{
            "SecondTaskFileOnlyOpensTheFirst", {"/t/a.vtrt", "/t/b.vtrt"}, "/t/a.vtrt", Run::None, false, "b.vtrt"},
        CommandLineCase{"RunAndMoreOnlyOpens", {"/t/job.vtrt", "run", "x"}, "/t/job.vtrt", Run::None, false, "\"x\""},
        CommandLineCase{"AutoExecAloneRuns", {"/t/job.vtrta"}, "/t/job.vtrta", Run::SynchronizeUnattended, true, ""},
        CommandLineCase{
            "AutoExecWithRunRuns", {"/t/job.vtrta", "run"}, "/t/job.vtrta", Run::SynchronizeUnattended, true, ""},
        CommandLineCase{"AutoExecWithMoreRunsOnceAndSaysSo",
                        {"/t/job.Vtrta", "x"},
                        "/t/job.Vtrta",
                        Run::SynchronizeUnattended,
                        true,
                        "ignored: \"x\""},
        CommandLineCase{"OtherFileAloneIsNamed", {"/t/notes.txt"}, "", Run::None, false, "\"/t/notes.txt\""},
        // Two-argument runs belong to task files; anything else with one more argument runs nothing.
        CommandLineCase{"OtherFirstArgumentAndRunRunsNothing", {"whatever", "run"}, "", Run::None, false, "whatever"},
        CommandLineCase{
            "ExtensionIsTakenFromTheLastDot", {"/t/job.vtrt.bak", "run"}, "", Run::None, false, "job.vtrt.bak"},
        CommandLineCase{"DotInAFolderName", {"/t/my.vtrt/job"}, "", Run::None, false, "my.vtrt/job"},
        // A name that would rewrite the terminal or the box is shown escaped.
        CommandLineCase{"ControlBytesAreEscaped",
                        {"/t/job.vtrt", "a\nb\x1b[2J"},
                        "/t/job.vtrt",
                        Run::None,
                        false,
                        "\"a\\nb\\x1b[2J\""}),
    [](const ::testing::TestParamInfo<CommandLineCase>& instance) { return std::string(instance.param.Name); });

TEST(CommandLine, ArgvSkipsTheProgramName) {
    // The array has no null at its end, unlike the argv of main, so the count of 2 is what bounds
    // the reading. If the program name were taken as an argument, the task would not come first
    // and nothing would run.
    const char* const argv[] = {"/opt/vantro/vantro", "/t/job.vtrta"};
    const StartupCommand command = ParseCommandLine(2, argv);
    EXPECT_EQ(command.TaskPath, "/t/job.vtrta");
    EXPECT_EQ(command.RunRequest, Run::SynchronizeUnattended);
}

TEST(CommandLine, ATaskThatCannotBeOpenedStartsNoRun) {
    const std::vector<std::string_view> task{"/t/job.vtrt", "run"};
    const StartupCommand withTask = ParseCommandLine(task);
    // The second argument says whether a task is open. The same command starts a run or not
    // depending on it alone.
    EXPECT_TRUE(ShouldStartRun(withTask, true));
    EXPECT_FALSE(ShouldStartRun(withTask, false));

    const std::vector<std::string_view> other{"whatever", "run"};
    // The arguments name no task file, so the word run has nothing to act on.
    EXPECT_FALSE(ShouldStartRun(ParseCommandLine(other), false));

    const std::vector<std::string_view> openOnly{"/t/job.vtrt"};
    // An open task is not enough either; the command must have asked for the run.
    EXPECT_FALSE(ShouldStartRun(ParseCommandLine(openOnly), true));
}

using Print = StartupCommand::Print;

struct PrintCase {
    const char* Name;
    std::vector<std::string_view> Arguments;
    Print Expected;
};

void PrintTo(const PrintCase& c, std::ostream* out) {
    *out << c.Name << ": " << ::testing::PrintToString(c.Arguments);
}

class CommandLinePrintTest : public ::testing::TestWithParam<PrintCase> {};

// --help and --version win over every other form, a task that would run included.
TEST_P(CommandLinePrintTest, PrintsAndDoesNothingElse) {
    const PrintCase& c = GetParam();
    const StartupCommand command =
        ParseCommandLine(c.Arguments, [](std::string_view argument) { return argument == "/src/"; });
    EXPECT_EQ(command.PrintRequest, c.Expected);
    EXPECT_TRUE(command.TaskPath.empty());
    EXPECT_TRUE(command.SourceFolder.empty());
    EXPECT_EQ(command.RunRequest, Run::None);
}

// The flags are found at any position, and the leftmost decides: "/src/", "--version", "--help"
// prints the version. The whole argument has to match, so "--helpme" asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLinePrintTest,
    ::testing::Values(PrintCase{"HelpAlone", {"--help"}, Print::Help},
                      PrintCase{"VersionAlone", {"--version"}, Print::Version},
                      PrintCase{"HelpAfterAnAutoExecTask", {"/t/job.vtrta", "--help"}, Print::Help},
                      PrintCase{"VersionBeforeATaskRun", {"--version", "/t/job.vtrt", "x"}, Print::Version},
                      PrintCase{"FirstOfTheTwoWins", {"/src/", "--version", "--help"}, Print::Version},
                      PrintCase{"NeitherIsNothing", {"--helpme"}, Print::None}),
    [](const ::testing::TestParamInfo<PrintCase>& instance) { return std::string(instance.param.Name); });

struct FolderCase {
    const char* Name;
    std::vector<std::string_view> Arguments;
    std::string Source;
    std::string Destination;
    std::string Notice;  // a text the notice must hold, or "" for none
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.Name << ": " << ::testing::PrintToString(c.Arguments);
}

class CommandLineFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Folder arguments fill the fields and never start a run.
TEST_P(CommandLineFolderTest, FillsTheFieldsOnly) {
    const FolderCase& c = GetParam();
    // A rule on the text stands in for the disk: "/dir/a" is a folder, "/gone" and "run" are not.
    const auto isFolder = [](std::string_view argument) { return argument.starts_with("/dir"); };
    const StartupCommand command = ParseCommandLine(c.Arguments, isFolder);
    EXPECT_EQ(command.SourceFolder, c.Source);
    EXPECT_EQ(command.DestinationFolder, c.Destination);
    EXPECT_EQ(command.RunRequest, Run::None);
    EXPECT_TRUE(command.TaskPath.empty());
    // No task is open in these cases, and filled folder fields must not be enough to start a run.
    EXPECT_FALSE(ShouldStartRun(command, false));
    if (c.Notice.empty()) {
        EXPECT_EQ(command.Notice, "");
    } else {
        EXPECT_THAT(command.Notice, ::testing::HasSubstr(c.Notice));
    }
}

// Folders come out with exactly one slash at the end, whether none or three were given. A bad
// second argument keeps the first folder, a bad first one leaves both fields empty, even with a
// good second, and three arguments fill nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineFolderTest,
    ::testing::Values(FolderCase{"OneFolder", {"/dir/a"}, "/dir/a/", "", ""},
                      FolderCase{"TwoFolders", {"/dir/a/", "/dir/b"}, "/dir/a/", "/dir/b/", ""},
                      FolderCase{"TrailingSlashesBecomeOne", {"/dir/a///"}, "/dir/a/", "", ""},
                      FolderCase{"SecondNotAFolder", {"/dir/a", "run"}, "/dir/a/", "", "\"run\" is not a folder"},
                      FolderCase{"FirstNotAFolder", {"/gone", "/dir/b"}, "", "", "\"/gone\" is neither"},
                      FolderCase{"ThreeArgumentsAreNoForm", {"/dir/a", "/dir/b", "/dir/c"}, "", "", "\"/dir/c\""}),
    [](const ::testing::TestParamInfo<FolderCase>& instance) { return std::string(instance.param.Name); });

TEST(CommandLine, HelpAndVersionTexts) {
    EXPECT_NE(CommandLineHelpText().find("--version"), std::string::npos);
    // The text ends in a newline, so it can be printed as it is.
    EXPECT_EQ(CommandLineVersionText(), std::string("vantro ") + VANTRO_VERSION_TEXT + "\n");
}

}  // namespace
}  // namespace vantro::ui
