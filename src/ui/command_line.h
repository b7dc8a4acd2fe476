#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vantro {

// What the window's command line asks for, decided before anything is opened.
struct StartupCommand {
    enum class Run { None, SynchronizeUnattended };

    // The task file to open (LoadTask), or "" for none.
    std::string TaskPath;
    // SynchronizeUnattended: set AutoExecRun and start Synchronize after the task (if any) is open;
    // the run closes the program at its end through the close sequence.
    Run RunRequest = Run::None;
    // True when the run must not start unless TaskPath was opened: a task that cannot be read must
    // never turn into a run over whatever folders the settings restored.
    bool RunNeedsTask = false;
};

// Decides from the arguments after the program name:
//   no argument: nothing;
//   "X.vtrt": open X;  "X.vtrt" plus exactly one more argument: open X and synchronise unattended;
//   "X.vtrta" (with or without more arguments): open X and synchronise unattended;
//   any other first argument plus exactly one more: synchronise the restored folders unattended;
//   anything else: nothing.
// The extension is the text from the last "." of the first argument, compared in lower case
// (".VTRT" counts); the second argument's value is never looked at. Exactly one run at most.
[[nodiscard]] StartupCommand ParseCommandLine(std::span<const std::string_view> arguments);
// The same for main()'s argc / argv (argv[0] is the program and is skipped).
[[nodiscard]] StartupCommand ParseCommandLine(int argc, const char* const* argv);

// Whether the run of a parsed command line may start, given whether its task was opened.
[[nodiscard]] bool ShouldStartRun(const StartupCommand& command, bool taskOpened);

}  // namespace vantro
