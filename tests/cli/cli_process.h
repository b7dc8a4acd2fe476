#pragma once

// Runs the vantro-cli binary as a child process with the test's environment (an IsolatedHome puts
// HOME and the XDG folders into temporary folders), and collects its output and exit status.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vantro::testing {

struct ProcessResult {
    int ExitStatus = -1;  // the exit code, or 128 + the signal that ended the child
    std::string Output;
    std::string Errors;
};

enum class ChildInput { Nothing, Terminal, Text };

struct ProcessOptions {
    ChildInput Input = ChildInput::Nothing;
    // Written to the terminal that is the child's standard input (ChildInput::Terminal).
    std::string TerminalAnswers;
    // The whole of the child's standard input, through a pipe (ChildInput::Text).
    std::string InputText;
    // A limit on the size of any file the child writes (RLIMIT_FSIZE), to simulate a full disk.
    std::optional<rlim_t> FileSizeLimit;
    // Called whenever new output has arrived; returning true sends SIGINT once.
    std::function<bool(const ProcessResult&)> InterruptWhen;
    // Called whenever new output has arrived (ChildInput::Terminal); what it returns is typed on
    // the terminal then, so a test can act while the child waits for an answer.
    std::function<std::string(const ProcessResult&)> AnswerWhen;
    // A program that starts vantro-cli, with its own arguments (strace, setpriv, unshare); its first
    // element is a full path, since the child does not search PATH.
    std::vector<std::string> Launcher;
};

inline std::string CliBinary() {
    return std::string(VANTRO_BINARY_DIR) + "/vantro-cli";
}

inline ProcessResult RunCli(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) {
    ProcessResult result;
    int outputPipe[2];
    int errorPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) return result;

    int terminalMaster = -1;
    std::string terminalName;
    int inputPipe[2] = {-1, -1};
    if (options.Input == ChildInput::Text && ::pipe2(inputPipe, O_CLOEXEC) != 0) return result;
    if (options.Input == ChildInput::Terminal) {
        terminalMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminalMaster < 0 || ::grantpt(terminalMaster) != 0 || ::unlockpt(terminalMaster) != 0) return result;
        terminalName = ::ptsname(terminalMaster);
    }

    std::vector<std::string> argumentTexts = options.Launcher;
    argumentTexts.push_back(CliBinary());
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        int input = options.Input == ChildInput::Terminal ? ::open(terminalName.c_str(), O_RDWR)
                    : options.Input == ChildInput::Text   ? inputPipe[0]
                                                          : ::open("/dev/null", O_RDONLY);
        if (input < 0) ::_exit(126);
        ::dup2(input, STDIN_FILENO);
        ::dup2(outputPipe[1], STDOUT_FILENO);
        ::dup2(errorPipe[1], STDERR_FILENO);
        if (options.FileSizeLimit) {
            const struct rlimit limit { *options.FileSizeLimit, *options.FileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // As a shell would leave it: the program itself must make an oversized write fail with EFBIG.
            ::signal(SIGXFSZ, SIG_DFL);
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    if (inputPipe[0] >= 0) {
        // Small texts only: the pipe's buffer holds them without the child reading.
        ::close(inputPipe[0]);
        (void)!::write(inputPipe[1], options.InputText.data(), options.InputText.size());
        ::close(inputPipe[1]);
    }
    if (terminalMaster >= 0 && !options.TerminalAnswers.empty())
        (void)!::write(terminalMaster, options.TerminalAnswers.data(), options.TerminalAnswers.size());

    bool interrupted = false;
    std::vector<struct pollfd> open{{outputPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
    if (terminalMaster >= 0) open.push_back({terminalMaster, POLLIN, 0});  // drain the echo
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((open[0].fd >= 0 || open[1].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
        if (::poll(open.data(), open.size(), 100) < 0) break;
        for (std::size_t index = 0; index < open.size(); ++index) {
            if (open[index].fd < 0 || open[index].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(open[index].fd, buffer, sizeof buffer);
            if (got <= 0) {
                if (index < 2) ::close(open[index].fd);
                open[index].fd = -1;
                continue;
            }
            if (index == 0) result.Output.append(buffer, static_cast<std::size_t>(got));
            if (index == 1) result.Errors.append(buffer, static_cast<std::size_t>(got));
        }
        if (terminalMaster >= 0 && options.AnswerWhen)
            if (const std::string answer = options.AnswerWhen(result); !answer.empty())
                (void)!::write(terminalMaster, answer.data(), answer.size());
        if (!interrupted && options.InterruptWhen && options.InterruptWhen(result)) {
            ::kill(child, SIGINT);
            interrupted = true;
        }
    }
    if (open[0].fd >= 0 || open[1].fd >= 0) ::kill(child, SIGKILL);  // hung: fail rather than wait forever
    for (std::size_t index = 0; index < 2; ++index)
        if (open[index].fd >= 0) ::close(open[index].fd);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (terminalMaster >= 0) ::close(terminalMaster);
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace vantro::testing
