#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/terminal_screen.h"
#include "fs/tree_access.h"

int main(int argc, char** argv) {
    using namespace vantro::cli;
    // A closed pipe on standard output must not end a sync half-way; writes just fail.
    std::signal(SIGPIPE, SIG_IGN);
    // Deep trees hold one open folder per level.
    vantro::fs::RaiseOpenFileLimit();
    // A write past the file size limit must fail with EFBIG and be reported, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    switch (parsed.Outcome) {
        case ParseOutcome::ShowHelp:
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case ParseOutcome::ShowVersion:
            std::printf("vantro-cli %s\n", VANTRO_PACKAGE_VERSION);
            return 0;
        case ParseOutcome::UsageError:
            std::fprintf(stderr, "vantro-cli: %s\nTry 'vantro-cli --help' for more.\n", parsed.Error.c_str());
            return static_cast<int>(ExitStatus::Refused);
        case ParseOutcome::Run:
            break;
    }

    const CliOptions& options = parsed.Options;
    if (options.Output != Verbosity::Quiet)
        for (const std::string& warning : parsed.Warnings) std::fprintf(stderr, "vantro-cli: %s\n", warning.c_str());
    ProgressStyle style = ProgressStyle::None;
    if (options.Output == Verbosity::Verbose || options.Output == Verbosity::Detailed)
        style = ProgressStyle::Lines;
    else if (options.Output == Verbosity::Normal && ::isatty(STDERR_FILENO))
        style = ProgressStyle::RefreshedLine;
    TerminalScreen screen(style, STDERR_FILENO, STDOUT_FILENO);
    return static_cast<int>(CliRun(options, screen, argc > 0 ? argv[0] : "").Run());
}
