/*
 * Exercises what follows a finished run, at two levels. RunEndAction gets seams that only record
 * or fake their calls, so the choice between staying open, closing and shutting down is checked
 * without touching the machine. RunCommandAndWait starts real short-lived programs and is checked
 * through its outcome text, a marker file and the child processes seen in /proc.
 */
#include "run/end_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/layer_names.h"
#include "support/temp_folder.h"
#include "sync/sync_tree.h"

namespace vantro::synctest {
namespace {

TEST(EndAction, ClosesOrShutsDownBySelectionAndNeverShutsDownUnattended) {
    struct Case {
        int Index;
        RunOrigin Origin;
        EndActionTaken Taken;
        bool Closed;
        bool ShutDown;
    };
    // The index picks the action: 0 stays open, 1 closes, 2 shuts down and closes, and values
    // outside that range, such as -1 and 3, do nothing. An unattended run just closes, for 0 as
    // well as for 2.
    const Case cases[] = {
        {0, RunOrigin::User, EndActionTaken::Nothing, false, false},
        {1, RunOrigin::User, EndActionTaken::Closed, true, false},
        {2, RunOrigin::User, EndActionTaken::ShutDownAndClosed, true, true},
        {-1, RunOrigin::User, EndActionTaken::Nothing, false, false},
        {3, RunOrigin::User, EndActionTaken::Nothing, false, false},
        {0, RunOrigin::Unattended, EndActionTaken::Closed, true, false},
        {2, RunOrigin::Unattended, EndActionTaken::Closed, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> events;
        // Both seams append to one list, so comparing it with the expected one checks the order of
        // the calls as well as their number.
        const EndActionSeams seams{[&events] { events.push_back("close"); },
                                   [&events](const std::vector<std::string>& command) {
                                       events.push_back(command.at(0) + " " + command.at(1));
                                       return CommandOutcome{true, {}};
                                   }};
        EXPECT_EQ(RunEndAction(c.Index, c.Origin, seams).Taken, c.Taken) << c.Index;
        std::vector<std::string> expected;
        if (c.ShutDown) expected.push_back("systemctl poweroff");  // started first, then the program closes
        if (c.Closed) expected.push_back("close");
        EXPECT_EQ(events, expected) << c.Index;
    }
}

// Default seams supply neither a close nor a command call, yet the outcome is that of a shutdown
// that worked.
TEST(EndAction, WithoutSeamsNothingIsStarted) {
    EXPECT_EQ(RunEndAction(2, RunOrigin::User, {}).Taken, EndActionTaken::ShutDownAndClosed);
}

TEST(EndAction, AFailedShutdownSaysWhyAndLeavesTheProgramOpen) {
    bool closed = false;
    const EndActionSeams seams{[&closed] { closed = true; },
                               [](const std::vector<std::string>&) {
                                   return CommandOutcome{false, "systemctl ended with exit status 1 (Access denied)"};
                               }};
    const EndActionOutcome outcome = RunEndAction(2, RunOrigin::User, seams);
    EXPECT_EQ(outcome.Taken, EndActionTaken::ShutDownFailed);
    EXPECT_EQ(outcome.Failure,
              "The computer could not be shut down: systemctl ended with exit status 1 (Access denied)");
    EXPECT_FALSE(closed);
}

TEST(RunCommandAndWait, TellsSuccessTheExitStatusWithItsFirstErrorLineAndAMissingProgram) {
    struct Case {
        std::vector<std::string> Command;
        bool Succeeded;
        std::string Reason;
    };
    // Only the first line of the error output reaches the reason, so "second" is not in it. In the
    // third case $$ is the shell's own process id, so the shell itself dies by SIGTERM, signal 15.
    const Case cases[] = {
        {{"sh", "-c", "exit 0"}, true, ""},
        {{"sh", "-c", "echo 'Access denied' >&2; echo second >&2; exit 1"},
         false,
         "sh ended with exit status 1 (Access denied)"},
        {{"sh", "-c", "kill -TERM $$"}, false, "sh was ended by signal 15"},
        {{"vantro-no-such-program-on-any-path"},
         false,
         "vantro-no-such-program-on-any-path could not be started: No such file or directory"},
        {{}, false, "no command"},
    };
    for (const Case& c : cases) {
        const CommandOutcome outcome = RunCommandAndWait(c.Command, std::chrono::seconds(10));
        EXPECT_EQ(outcome.Succeeded, c.Succeeded) << outcome.Reason;
        EXPECT_EQ(outcome.Reason, c.Reason);
    }
}

TEST(RunCommandAndWait, ACommandStillRunningAtTheLimitCountsAsFailed) {
    const CommandOutcome outcome = RunCommandAndWait({"sleep", "5"}, std::chrono::milliseconds(300));
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(outcome.Reason, "sleep did not finish within 300 ms");
}

TEST(RunCommandAndWait, ACommandLeftAtTheLimitGoesOnWithoutTheProgramWaitingForIt) {
    testing::TempFolder folder;
    const std::string marker = folder / "ran";
    // With sh -c the argument after the script becomes $0, which hands over the marker's path
    // without splicing it into the script. The 100 ms limit passes well before the 0.4 s sleep
    // ends.
    const CommandOutcome outcome =
        RunCommandAndWait({"sh", "-c", "sleep 0.4; echo started > \"$0\"", marker}, std::chrono::milliseconds(100));
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_FALSE(PathExists(marker));  // returned before the command got that far
    // Polls for about five seconds, 500 tries of 10 ms. The content is compared, not the file's
    // existence, because the shell creates the file before echo writes to it.
    for (int tries = 0; tries < 500 && Contents(marker) != "started\n"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Contents(marker), "started\n");
}

// A process that ends while its stat is read makes the read fail (ESRCH); getline reports that as
// a failed stream, where reading through the buffer would throw.
std::string StatLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return {};
    return line;
}

// Processes whose parent is this test program, zombies included.
std::set<pid_t> ChildProcesses() {
    std::set<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (command) state ppid ...": the command may hold blanks and parentheses.
        const std::string stat = StatLine(entry.path().string() + "/stat");
        // The last parenthesis ends the command even if its name holds one: for "12 (a) b) S 7"
        // the rest is " S 7", which gives state S and parent 7.
        const std::size_t end = stat.rfind(')');
        if (end == std::string::npos) continue;
        std::istringstream rest(stat.substr(end + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == ::getpid()) children.insert(std::stoi(name));
    }
    return children;
}

TEST(RunCommandAndWait, AMissingProgramOrNoCommandStartsNothingAndLeavesNothingBehind) {
    {
        // The look at /proc does see a child: one that waits on a pipe until it is let go.
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t waiting = ::fork();
        // The child closes its copy of the write end, or its read would not see the end of the
        // pipe once the parent closes its own. It leaves through _exit, so it runs none of the
        // test program's exit handlers.
        if (waiting == 0) {
            char byte = 0;
            ::close(pipeEnds[1]);
            [[maybe_unused]] const auto got = ::read(pipeEnds[0], &byte, 1);
            ::_exit(0);
        }
        ASSERT_GT(waiting, 0);
        EXPECT_TRUE(ChildProcesses().contains(waiting));
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::waitpid(waiting, nullptr, 0);
    }
    // Taken before the calls, so that children the test program already had are not counted
    // against them.
    const std::set<pid_t> before = ChildProcesses();
    const std::chrono::seconds limit(10);
    EXPECT_FALSE(RunCommandAndWait({"/nonexistent/vantro-no-such-program"}, limit).Succeeded);
    EXPECT_FALSE(RunCommandAndWait({"vantro-no-such-program-on-any-path"}, limit).Succeeded);
    EXPECT_FALSE(RunCommandAndWait({}, limit).Succeeded);
    // No new child, not even a zombie of the failed start.
    for (const pid_t child : ChildProcesses()) EXPECT_TRUE(before.contains(child)) << child;
}

}  // namespace
}  // namespace vantro::synctest
