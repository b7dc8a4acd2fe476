/*
 * Turns the program's arguments into a StartupCommand, and supplies the help and version texts.
 * The argc/argv overload gathers the arguments and passes them to the span overload, which tries
 * print options, then a task extension, then folders; the first form that fits decides. Folder
 * checks go through the caller's isFolder, so parsing keeps no state of its own. Once the caller
 * knows whether the task opened, ShouldStartRun combines that with the command.
 */
#include "ui/command_line.h"

#include <vector>

#include "base/printable_text.h"

namespace vantro::ui {

namespace {

// The one word after a task that starts an unattended run.
constexpr std::string_view kUnattendedWord = "run";

// The result includes the dot, and only ASCII letters are folded, so the locale has no influence.
// The search covers the whole path: "/a.b/task" gives ".b/task", which matches no task extension.
std::string LowerExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(path.substr(dot));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The folder fields keep folders with one trailing "/".
std::string FolderFieldText(std::string_view argument) {
    // "/Data//" loses both slashes and gets one back. The size check keeps "/" from becoming
    // empty, and the test after the loop keeps it from becoming "//".
    std::string text(argument);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text != "/") text += '/';
    return text;
}

// The arguments from `first` on, each in quotes and made printable, for a notice.
std::string QuotedArguments(std::span<const std::string_view> arguments, std::size_t first) {
    std::string text;
    for (std::size_t index = first; index < arguments.size(); ++index) {
        // An empty text marks the first item whatever index the loop began at; the quotes make the
        // text non-empty even after an empty argument.
        if (!text.empty()) text += ", ";
        text += '"' + PrintableText(arguments[index]) + '"';
    }
    return text;
}

// Needs at least one argument, whose extension the caller has already recognised.
StartupCommand TaskCommand(std::span<const std::string_view> arguments, bool autoExec) {
    StartupCommand command;
    command.TaskPath = std::string(arguments[0]);
    // Both the count and the exact, case-sensitive word must match: "X.vtrt RUN" and "X.vtrt run
    // now" open the task without a run.
    const bool asked = arguments.size() == 2 && arguments[1] == kUnattendedWord;
    if (autoExec || asked) {
        command.RunRequest = StartupCommand::Run::SynchronizeUnattended;
        command.RunNeedsTask = true;
    }
    // The word "run" after a .vtrta task is redundant but accepted without a Notice.
    if (arguments.size() == 1 || asked) return command;
    const std::string task = PrintableText(arguments[0]);
    const std::string given = QuotedArguments(arguments, 1);
    if (autoExec) {
        command.Notice = "The arguments after the autoexec task " + task + " are ignored: " + given + ".";
    } else {
        const std::string rule = "only the single word \"run\" after a task synchronizes it unattended";
        command.Notice =
            "Nothing was run: " + rule + ", and this was given after the task " + task + ": " + given + ".";
    }
    return command;
}

}  // namespace

StartupCommand ParseCommandLine(std::span<const std::string_view> arguments, const FolderTest& isFolder) {
    StartupCommand command;
    for (const std::string_view argument : arguments) {
        // This loop finishes before any other form is looked at, so "X.vtrt run --help" prints the
        // help and carries no run request.
        if (argument == "--help") command.PrintRequest = StartupCommand::Print::Help;
        if (argument == "--version") command.PrintRequest = StartupCommand::Print::Version;
        if (command.PrintRequest != StartupCommand::Print::None) return command;
    }
    if (arguments.empty()) return command;
    const std::string extension = LowerExtension(arguments[0]);
    if (extension == ".vtrt" || extension == ".vtrta") return TaskCommand(arguments, extension == ".vtrta");
    // The default isFolder is an empty std::function, and calling that would throw; testing it
    // first makes every argument count as no folder.
    const auto folder = [&](std::string_view argument) { return isFolder && !argument.empty() && isFolder(argument); };
    if (!folder(arguments[0])) {
        command.Notice = "\"" + PrintableText(arguments[0]) +
                         "\" is neither a task (.vtrt, .vtrta) nor a folder: nothing was opened and nothing was run.";
    } else if (arguments.size() > 2) {
        command.Notice = "At most two folders can be given (source and destination), and these were given: " +
                         QuotedArguments(arguments, 0) + ". The folder fields were left as they were; nothing was run.";
    } else {
        command.SourceFolder = FolderFieldText(arguments[0]);
        if (arguments.size() == 2 && folder(arguments[1])) {
            command.DestinationFolder = FolderFieldText(arguments[1]);
        } else if (arguments.size() == 2) {
            command.Notice = "\"" + PrintableText(arguments[1]) +
                             "\" is not a folder: only the source folder field was filled, and nothing was run.";
        }
    }
    return command;
}

StartupCommand ParseCommandLine(int argc, const char* const* argv, const FolderTest& isFolder) {
    std::vector<std::string_view> arguments;
    // The views point into argv's strings, while the returned command holds its own std::string
    // copies.
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments, isFolder);
}

bool ShouldStartRun(const StartupCommand& command, bool taskOpened) {
    if (command.RunRequest != StartupCommand::Run::SynchronizeUnattended) return false;
    // A command that needs its task starts only with taskOpened true; one without that need would
    // start regardless.
    return !command.RunNeedsTask || taskOpened;
}

std::string CommandLineHelpText() {
    return "Usage: vantro [TASK.vtrt [run] | TASK.vtrta | SOURCE [DESTINATION]]\n"
           "Makes a destination folder an exact mirror of a source folder.\n"
           "\n"
           "  TASK.vtrt          open the task\n"
           "  TASK.vtrt run      open the task and synchronise it unattended (only the word run)\n"
           "  TASK.vtrta         open the auto-execute task and synchronise it unattended\n"
           "  SOURCE             open with the source folder field filled; nothing starts\n"
           "  SOURCE DESTINATION open with both folder fields filled; nothing starts\n"
           "  --help             print this text and exit\n"
           "  --version          print the version and exit\n";
}

std::string CommandLineVersionText() {
    return std::string("vantro ") + VANTRO_VERSION_TEXT + "\n";
}

}  // namespace vantro::ui
