#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vantro {

// The entries of "After processing:", by index.
enum class EndActionChoice : int { Nothing = 0, CloseProgram = 1, ShutDown = 2 };

enum class RunOrigin { User, Unattended };

// Starts a command and returns at once, without waiting for it or looking at its result.
using CommandStarter = std::function<void(const std::vector<std::string>& arguments)>;

// The real starter: posix_spawnp in a session of its own, standard streams on /dev/null, reaped by a
// detached thread so it leaves no zombie behind. False when nothing was started (no command, or a
// program that cannot be run); callers that only fire and forget may ignore it.
bool StartDetachedCommand(const std::vector<std::string>& arguments);

// The command that asks the system to shut down.
[[nodiscard]] const std::vector<std::string>& ShutdownCommand();

// Both are given by the owner, deliberately without defaults: the program passes StartDetachedCommand,
// tests a recorder, so no test can start a real shutdown by forgetting a seam. An empty one does nothing.
struct EndActionSeams {
    std::function<void()> CloseProgram;  // the owner's close sequence
    CommandStarter StartCommand;
};

enum class EndActionTaken { Nothing, Closed, ShutDownAndClosed };

// The last step of a Synchronize run. An unattended run always closes and never shuts down; otherwise
// the selection decides (any index but 1 and 2 does nothing).
EndActionTaken RunEndAction(int selectedIndex, RunOrigin origin, const EndActionSeams& seams);

}  // namespace vantro
