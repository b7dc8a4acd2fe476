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

}  // namespace

StartupCommand ParseCommandLine(std::span<const std::string_view> arguments) {
    StartupCommand command;
    if (arguments.empty()) return command;
    const std::string extension = LowerExtension(arguments[0]);
    if (extension == ".vtrt" || extension == ".vtrta") {
        command.TaskPath = std::string(arguments[0]);
        command.RunNeedsTask = true;
    }
    if (extension == ".vtrta" || arguments.size() == 2) command.RunRequest = StartupCommand::Run::SynchronizeUnattended;
    if (command.RunRequest == StartupCommand::Run::None) command.RunNeedsTask = false;
    return command;
}

StartupCommand ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments);
}

bool ShouldStartRun(const StartupCommand& command, bool taskOpened) {
    if (command.RunRequest != StartupCommand::Run::SynchronizeUnattended) return false;
    return !command.RunNeedsTask || taskOpened;
}

}  // namespace vantro
