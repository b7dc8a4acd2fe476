#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/terminal_screen.h"
#include "engine/sync_settings.h"

namespace vantro::cli {

enum class ExitStatus : int { Done = 0, Failed = 1, Refused = 2, Interrupted = 130 };

// One folder pair of the run, each root ending with "/".
struct RootPair {
    std::string SourceRoot;
    std::string DestinationRoot;
};

// One vantro-cli run: the folder check and the guards, then the steps of an Analyze or a
// Synchronize with the framing of the window's runs (stop flag, logs, clock, counters), on this
// thread. The plan is printed between the compare and the execute step, where the guards look at it.
class CliRun {
public:
    CliRun(const CliOptions& options, TerminalScreen& screen);
    [[nodiscard]] ExitStatus Run();

private:
    [[nodiscard]] bool PrepareJob();
    [[nodiscard]] ExitStatus Refuse(const std::string& message);

    const CliOptions& options_;
    TerminalScreen& screen_;
    SyncSettings settings_;
    std::vector<RootPair> pairs_;
    std::string refusal_;
};

}  // namespace vantro::cli
