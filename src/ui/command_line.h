#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vantro {

// What the window's command line asks for, decided before anything is opened.
struct StartupCommand {
    enum class Run { None, SynchronizeUnattended };
    enum class Print { None, Help, Version };

    // Help or Version: print that text and exit before any window (or screen) is needed.
    Print PrintRequest = Print::None;
    // The task file to open (LoadTask), or "" for none.
    std::string TaskPath;
    // Folder arguments: the texts for the source and destination folder fields, or "". They only
    // fill the fields; they never start a run.
    std::string SourceFolder;
    std::string DestinationFolder;
    // SynchronizeUnattended: set AutoExecRun and start Synchronize after the task is open; the run
    // closes the program at its end through the close sequence.
    Run RunRequest = Run::None;
    // True when the run must not start unless TaskPath was opened: a task that cannot be read must
    // never turn into a run over whatever folders the settings restored.
    bool RunNeedsTask = false;
};

// Whether an argument names an existing folder (the window asks the file system; tests pass a table).
using FolderTest = std::function<bool(std::string_view argument)>;

// Decides from the arguments after the program name:
//   "--help" or "--version" anywhere: print that (the first of the two given) and nothing else;
//   "X.vtrt": open X;  "X.vtrt" plus exactly one more argument: open X and synchronise unattended;
//   "X.vtrta" (with or without more arguments): open X and synchronise unattended;
//   one or two existing folders: fill the source (and destination) folder field, run nothing;
//   anything else: nothing.
// The extension is the text from the last "." of the first argument, compared in lower case
// (".VTRT" counts); the second argument's value is never looked at for a task. Exactly one run at
// most, and only for a task file.
[[nodiscard]] StartupCommand ParseCommandLine(std::span<const std::string_view> arguments,
                                              const FolderTest& isFolder = {});
// The same for main()'s argc / argv (argv[0] is the program and is skipped).
[[nodiscard]] StartupCommand ParseCommandLine(int argc, const char* const* argv, const FolderTest& isFolder = {});

// Whether the run of a parsed command line may start, given whether its task was opened.
[[nodiscard]] bool ShouldStartRun(const StartupCommand& command, bool taskOpened);

// The texts of --help and --version, each ending with a line break.
[[nodiscard]] std::string CommandLineHelpText();
[[nodiscard]] std::string CommandLineVersionText();

}  // namespace vantro
