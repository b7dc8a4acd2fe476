#include "ui/command_line.h"

#include <vector>

namespace vantro {

namespace {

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
    std::string text(argument);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text != "/") text += '/';
    return text;
}

}  // namespace

StartupCommand ParseCommandLine(std::span<const std::string_view> arguments, const FolderTest& isFolder) {
    StartupCommand command;
    for (const std::string_view argument : arguments) {
        if (argument == "--help") command.PrintRequest = StartupCommand::Print::Help;
        if (argument == "--version") command.PrintRequest = StartupCommand::Print::Version;
        if (command.PrintRequest != StartupCommand::Print::None) return command;
    }
    if (arguments.empty()) return command;
    const std::string extension = LowerExtension(arguments[0]);
    if (extension == ".vtrt" || extension == ".vtrta") {
        command.TaskPath = std::string(arguments[0]);
        command.RunNeedsTask = true;
        if (extension == ".vtrta" || arguments.size() == 2)
            command.RunRequest = StartupCommand::Run::SynchronizeUnattended;
        if (command.RunRequest == StartupCommand::Run::None) command.RunNeedsTask = false;
        return command;
    }
    const auto folder = [&](std::string_view argument) { return isFolder && !argument.empty() && isFolder(argument); };
    if (arguments.size() <= 2 && folder(arguments[0])) {
        command.SourceFolder = FolderFieldText(arguments[0]);
        if (arguments.size() == 2 && folder(arguments[1])) command.DestinationFolder = FolderFieldText(arguments[1]);
    }
    return command;
}

StartupCommand ParseCommandLine(int argc, const char* const* argv, const FolderTest& isFolder) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments, isFolder);
}

bool ShouldStartRun(const StartupCommand& command, bool taskOpened) {
    if (command.RunRequest != StartupCommand::Run::SynchronizeUnattended) return false;
    return !command.RunNeedsTask || taskOpened;
}

std::string CommandLineHelpText() {
    return "Usage: vantro [TASK.vtrt [RUN] | TASK.vtrta | SOURCE [DESTINATION]]\n"
           "Makes a destination folder an exact mirror of a source folder.\n"
           "\n"
           "  TASK.vtrt          open the task\n"
           "  TASK.vtrt RUN      open the task and synchronise it unattended (any one word)\n"
           "  TASK.vtrta         open the auto-execute task and synchronise it unattended\n"
           "  SOURCE             open with the source folder field filled; nothing starts\n"
           "  SOURCE DESTINATION open with both folder fields filled; nothing starts\n"
           "  --help             print this text and exit\n"
           "  --version          print the version and exit\n";
}

std::string CommandLineVersionText() {
    return std::string("vantro ") + VANTRO_VERSION_TEXT + "\n";
}

}  // namespace vantro
