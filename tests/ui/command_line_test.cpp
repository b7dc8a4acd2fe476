#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantro {
namespace {

using Run = StartupCommand::Run;

struct CommandLineCase {
    const char* Name;
    std::vector<std::string_view> Arguments;
    std::string TaskPath;
    Run RunRequest;
    bool RunNeedsTask;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.Name << ": " << ::testing::PrintToString(c.Arguments) << " opens " << ::testing::PrintToString(c.TaskPath)
         << (c.RunRequest == Run::None ? ", runs nothing" : ", runs unattended")
         << (c.RunNeedsTask ? " once a task is open" : "");
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, Decides) {
    const CommandLineCase& c = GetParam();
    const StartupCommand command = ParseCommandLine(c.Arguments);
    EXPECT_EQ(command.TaskPath, c.TaskPath);
    EXPECT_EQ(command.RunRequest, c.RunRequest);
    EXPECT_EQ(command.RunNeedsTask, c.RunNeedsTask);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, "", Run::None, false},
        CommandLineCase{"TaskAloneOnlyOpens", {"/t/job.vtrt"}, "/t/job.vtrt", Run::None, false},
        CommandLineCase{"TaskAndOneMoreRuns", {"/t/job.vtrt", "x"}, "/t/job.vtrt", Run::SynchronizeUnattended, true},
        CommandLineCase{"CapitalsCount", {"/t/JOB.VTRT", "auto"}, "/t/JOB.VTRT", Run::SynchronizeUnattended, true},
        CommandLineCase{"TaskAndTwoMoreOnlyOpens", {"/t/job.vtrt", "x", "y"}, "/t/job.vtrt", Run::None, false},
        CommandLineCase{"AutoExecAloneRuns", {"/t/job.vtrta"}, "/t/job.vtrta", Run::SynchronizeUnattended, true},
        CommandLineCase{
            "AutoExecWithMoreRunsOnce", {"/t/job.Vtrta", "x"}, "/t/job.Vtrta", Run::SynchronizeUnattended, true},
        CommandLineCase{"OtherFileAloneIsIgnored", {"/t/notes.txt"}, "", Run::None, false},
        CommandLineCase{"OtherFirstArgumentAndOneMoreRunsTheRestoredFolders",
                        {"whatever", "x"},
                        "",
                        Run::SynchronizeUnattended,
                        false},
        CommandLineCase{
            "ExtensionIsTakenFromTheLastDot", {"/t/job.vtrt.bak", "x"}, "", Run::SynchronizeUnattended, false},
        CommandLineCase{"DotInAFolderName", {"/t/my.vtrt/job"}, "", Run::None, false}),
    [](const ::testing::TestParamInfo<CommandLineCase>& instance) { return std::string(instance.param.Name); });

TEST(CommandLine, ArgvSkipsTheProgramName) {
    const char* const argv[] = {"/opt/vantro/vantro", "/t/job.vtrta"};
    const StartupCommand command = ParseCommandLine(2, argv);
    EXPECT_EQ(command.TaskPath, "/t/job.vtrta");
    EXPECT_EQ(command.RunRequest, Run::SynchronizeUnattended);
}

TEST(CommandLine, ATaskThatCannotBeOpenedStartsNoRun) {
    const std::vector<std::string_view> task{"/t/job.vtrt", "x"};
    const StartupCommand withTask = ParseCommandLine(task);
    EXPECT_TRUE(ShouldStartRun(withTask, true));
    EXPECT_FALSE(ShouldStartRun(withTask, false));

    const std::vector<std::string_view> restored{"whatever", "x"};
    EXPECT_TRUE(ShouldStartRun(ParseCommandLine(restored), false));

    const std::vector<std::string_view> openOnly{"/t/job.vtrt"};
    EXPECT_FALSE(ShouldStartRun(ParseCommandLine(openOnly), true));
}

}  // namespace
}  // namespace vantro
