/*
 * Checks what happens when a run ends and what that choice starts. RunEndAction gets recording
 * lambdas in place of the real calls, so the tests compare the returned value and the order of
 * events while nothing is closed or powered off. The StartDetachedCommand tests do start a
 * process, and learn of its progress through a marker file.
 */
#include "sync/end_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_folder.h"
#include "sync_tree.h"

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
    // Indexes -1 and 3 lie just outside 0 to 2 and do nothing. An unattended run with index 2
    // still closes, but must record no poweroff.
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
        const EndActionSeams seams{[&events] { events.push_back("close"); },
                                   [&events](const std::vector<std::string>& command) {
                                       events.push_back(command.at(0) + " " + command.at(1));
                                   }};
        EXPECT_EQ(RunEndAction(c.Index, c.Origin, seams), c.Taken) << c.Index;
        std::vector<std::string> expected;
        if (c.ShutDown) expected.push_back("systemctl poweroff");  // started first, then the program closes
        if (c.Closed) expected.push_back("close");
        EXPECT_EQ(events, expected) << c.Index;
    }
}

TEST(EndAction, WithoutSeamsNothingIsStarted) {
    EXPECT_EQ(RunEndAction(2, RunOrigin::User, {}), EndActionTaken::ShutDownAndClosed);
}

TEST(StartDetachedCommand, StartsTheCommandWithoutWaitingForIt) {
    testing::TempFolder folder;
    const std::string marker = folder / "ran";
    // After -c and the script, sh takes the next argument as $0, so the marker path needs no
    // quoting inside the script.
    StartDetachedCommand({"sh", "-c", "sleep 0.2; echo started > \"$0\"", marker});
    EXPECT_FALSE(PathExists(marker));  // returned before the command got that far
    // Waits up to 500 times 10 ms, about 5 seconds. It compares the content because the
    // redirection creates the file before echo fills it.
    for (int tries = 0; tries < 500 && Contents(marker) != "started\n"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Contents(marker), "started\n");
}

TEST(StartDetachedCommand, AMissingProgramIsIgnored) {
    StartDetachedCommand({"/nonexistent/vantro-no-such-program"});
    StartDetachedCommand({});
}

}  // namespace
}  // namespace vantro::synctest
