/*
 * Carries out the last step of a Synchronize run: close the program, shut the computer down, or do
 * nothing. RunEndAction makes the choice and acts only through the two functions in its seams, so
 * it starts no process itself. RunCommandAndWait does the process work: it spawns the command,
 * collects its standard error through a pipe, then reaps it and turns the wait status into a
 * CommandOutcome. One deadline covers both the reading and the reaping.
 */
#include "run/end_action.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace vantro::run {

namespace {

// posix_spawn's argument vector over the texts, which must outlive it.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The argv type wants char* without const, though posix_spawn leaves the strings unchanged.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The first line of what a command wrote, without its line break.
std::string FirstLine(const std::string& text) {
    const std::size_t end = text.find('\n');
    // Without a line break, end is npos and substr returns the whole text, so an empty text gives
    // an empty line.
    return text.substr(0, end);
}

// Needs at least one argument. Exit status 1 with "Access denied" as the first error line gives
// "systemctl ended with exit status 1 (Access denied)".
std::string FailureReason(const std::vector<std::string>& arguments, int status, const std::string& errors) {
    std::string reason = arguments.front();
    if (WIFEXITED(status)) {
        reason += " ended with exit status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        reason += " was ended by signal " + std::to_string(WTERMSIG(status));
    }
    const std::string line = FirstLine(errors);
    if (!line.empty()) reason += " (" + line + ")";
    return reason;
}

}  // namespace

CommandOutcome RunCommandAndWait(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
    if (arguments.empty()) return {false, "no command"};
    int errorPipe[2] = {-1, -1};
    // O_CLOEXEC closes both original ends in the command. Only the copy made on descriptor 2
    // survives, so end of file arrives once nobody holds that any more.
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return {false, arguments.front() + " could not be started"};
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    // The parent's write end is closed by now, because read would never report end of file while
    // it stayed open. posix_spawnp returns its error number, so strerror takes that and not errno.
    if (spawned != 0) {
        ::close(errorPipe[0]);
        return {false, arguments.front() + " could not be started: " + std::strerror(spawned)};
    }
    // Its standard error until it closes it (it ends), or until the limit.
    std::string errors;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remainder is cut to whole milliseconds, so 0.6 ms left counts as 0 and ends the
        // wait.
        if (left.count() <= 0) break;
        pollfd watch{errorPipe[0], POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // On a timeout ended stays false, which skips the reaping loop below and leads to the "did
        // not finish" result.
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t got = ::read(errorPipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = true;
        } else if (errors.size() < 4096) {
            // Once 4096 bytes are held, further output is read but dropped, so the command cannot
            // block on a full pipe. The text can reach 4095 + 512 = 4607 bytes.
            errors.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(errorPipe[0]);
    // Its end, looked for until the limit: a command that closed its standard error may still run.
    int status = 0;
    pid_t reaped = 0;
    // waitpid returns 0 while the child runs. It is asked before the clock is, so a command that
    // has already exited is reaped even at the deadline.
    while (ended && (reaped = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (reaped != child) {
        std::thread([child] {
            int leftStatus = 0;
            ::waitpid(child, &leftStatus, 0);
        }).detach();
        // A limit of 5000 reads "5 s", one of 1500 reads "1500 ms".
        const std::string within = limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                                             : std::to_string(limit.count()) + " ms";
        return {false, arguments.front() + " did not finish within " + within};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, {}};
    return {false, FailureReason(arguments, status, errors)};
}

const std::vector<std::string>& ShutdownCommand() {
    static const std::vector<std::string> command = {"systemctl", "poweroff"};
    return command;
}

EndActionOutcome RunEndAction(int selectedIndex, RunOrigin origin, const EndActionSeams& seams) {
    const auto close = [&seams] {
        if (seams.CloseProgram) seams.CloseProgram();
    };
    if (origin == RunOrigin::Unattended) {
        close();
        return {EndActionTaken::Closed, {}};
    }
    // The enum's underlying type is int, so any index converts; -1 or 7 matches no case and
    // reaches the last return.
    switch (static_cast<EndActionChoice>(selectedIndex)) {
        case EndActionChoice::CloseProgram:
            close();
            return {EndActionTaken::Closed, {}};
        case EndActionChoice::ShutDown:
            if (seams.StartCommand) {
                const CommandOutcome outcome = seams.StartCommand(ShutdownCommand());
                if (!outcome.Succeeded)
                    return {EndActionTaken::ShutDownFailed, "The computer could not be shut down: " + outcome.Reason};
            }
            close();
            return {EndActionTaken::ShutDownAndClosed, {}};
        case EndActionChoice::Nothing:
            break;
    }
    return {EndActionTaken::Nothing, {}};
}

}  // namespace vantro::run
