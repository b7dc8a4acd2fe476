#include "run/end_action.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace vantro {

bool StartDetachedCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0) return false;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    for (int stream = 0; stream < 3; ++stream) {
        ::posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Its own session: the command outlives the program closing right after it, and a Ctrl-C at
    // the terminal does not reach it.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

const std::vector<std::string>& ShutdownCommand() {
    static const std::vector<std::string> command = {"systemctl", "poweroff"};
    return command;
}

EndActionTaken RunEndAction(int selectedIndex, RunOrigin origin, const EndActionSeams& seams) {
    const auto close = [&seams] {
        if (seams.CloseProgram) seams.CloseProgram();
    };
    if (origin == RunOrigin::Unattended) {
        close();
        return EndActionTaken::Closed;
    }
    switch (static_cast<EndActionChoice>(selectedIndex)) {
        case EndActionChoice::CloseProgram:
            close();
            return EndActionTaken::Closed;
        case EndActionChoice::ShutDown:
            if (seams.StartCommand) seams.StartCommand(ShutdownCommand());
            close();
            return EndActionTaken::ShutDownAndClosed;
        case EndActionChoice::Nothing:
            break;
    }
    return EndActionTaken::Nothing;
}

}  // namespace vantro
