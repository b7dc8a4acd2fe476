#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vantro::ui {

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
    // Arguments that did not fit the form they began (a second word after a task that is not "run",
    // a second task file, a file that is neither task nor folder): what was done instead, for the
    // person who started the program. "" when every argument was taken as given.
    std::string Notice;
};

// Whether an argument names an existing folder (the window asks the file system; tests pass a table).
using FolderTest = std::function<bool(std::string_view argument)>;

// Decides from the arguments after the program name:
//   "--help" or "--version" anywhere: print that (the first of the two given) and nothing else;
//   "X.vtrt": open X;  "X.vtrt run" (exactly that word, nothing after it): open X and synchronise
//   unattended;  "X.vtrt" with anything else after it: open X, run nothing, with a Notice;
//   "X.vtrta": open X and synchronise unattended (further arguments are ignored, with a Notice);
//   one or two existing folders: fill the source (and destination) folder field, run nothing;
//   anything else: nothing but a Notice (a folder followed by a non-folder still fills the source).
// The extension is the text from the last "." of the first argument, compared in lower case
// (".VTRT" counts). A typo or a second file after a task must never start a sync with deletions:
// exactly one run at most, only for a task file, and for a ".vtrt" only when asked for by name.
[[nodiscard]] StartupCommand ParseCommandLine(std::span<const std::string_view> arguments,
                                              const FolderTest& isFolder = {});
// The same for main()'s argc / argv (argv[0] is the program and is skipped).
[[nodiscard]] StartupCommand ParseCommandLine(int argc, const char* const* argv, const FolderTest& isFolder = {});

// Whether the run of a parsed command line may start, given whether its task was opened.
[[nodiscard]] bool ShouldStartRun(const StartupCommand& command, bool taskOpened);

// The texts of --help and --version, each ending with a line break.
[[nodiscard]] std::string CommandLineHelpText();
[[nodiscard]] std::string CommandLineVersionText();

}  // namespace vantro::ui
