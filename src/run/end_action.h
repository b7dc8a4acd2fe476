#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vantro::run {

// The entries of "After processing:", by index.
enum class EndActionChoice : int { Nothing = 0, CloseProgram = 1, ShutDown = 2 };

enum class RunOrigin { User, Unattended };

// What became of a command the end action ran.
struct CommandOutcome {
    bool Succeeded = false;
    std::string Reason;  // for a failure: why, as a person reads it
};

// Runs the end action's command and tells whether it did what it was asked.
using CommandStarter = std::function<CommandOutcome(const std::vector<std::string>& arguments)>;

// The real runner of the shutdown command: posix_spawnp in a session of its own, standard input and
// output on /dev/null, and waits until it has exited (at most `limit`): a command that cannot be
// started, exits with a status other than 0 or is killed by a signal failed, with the first line it
// wrote to standard error in the reason. One still running after `limit` is left to finish on its
// own, reaped by a detached thread so it leaves no zombie behind, and counts as failed: nothing says
// the system is shutting down.
[[nodiscard]] CommandOutcome RunCommandAndWait(const std::vector<std::string>& arguments,
                                               std::chrono::milliseconds limit);

// The command that asks the system to shut down.
[[nodiscard]] const std::vector<std::string>& ShutdownCommand();

// Both are given by the owner, deliberately without defaults: the window passes RunCommandAndWait,
// tests a recorder, so no test can start a real shutdown by forgetting a seam. An empty one does nothing.
struct EndActionSeams {
    std::function<void()> CloseProgram;  // the owner's close sequence
    CommandStarter StartCommand;
};

enum class EndActionTaken { Nothing, Closed, ShutDownAndClosed, ShutDownFailed };

struct EndActionOutcome {
    EndActionTaken Taken = EndActionTaken::Nothing;
    std::string Failure;  // for ShutDownFailed: the message for the person at the window
};

// The last step of a Synchronize run. An unattended run always closes and never shuts down; otherwise
// the selection decides (any index but 1 and 2 does nothing). A shutdown that failed leaves the
// program open, so the person sees why.
EndActionOutcome RunEndAction(int selectedIndex, RunOrigin origin, const EndActionSeams& seams);

}  // namespace vantro::run
