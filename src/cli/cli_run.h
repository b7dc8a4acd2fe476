#pragma once

#include <string>
#include <vector>

#include "engine/run_roots.h"

#include "cli/cli_options.h"
#include "cli/json_report.h"
#include "cli/layer_names.h"
#include "cli/terminal_screen.h"
#include "engine/sync_settings.h"

namespace vantro::cli {

enum class ExitStatus : int { Done = 0, Failed = 1, Refused = 2, Interrupted = 130 };

// One folder pair of the run: its roots, and the folders as the user gave them.
struct RootPair : Roots {
    std::string GivenSource;
    std::string GivenDestination;
};

// One vantro-cli run: the folder check and the guards, then the steps of an Analyze or a
// Synchronize in the run framing the window's runs have (RunFrame: stop flag, logs, clock, counters),
// on this thread. The plan is printed between the compare and the execute step, where the guards look at it.
class CliRun {
public:
    // programPath is the program as started (argv[0]): where the program folder is looked for when
    // /proc/self/exe does not tell.
    CliRun(const CliOptions& options, TerminalScreen& screen, std::string programPath);
    [[nodiscard]] ExitStatus Run();

private:
    // The options and folder pairs of the job, from the command line alone or from the user's
    // settings and a task with the command line on top; false with refusal_ set when it cannot run.
    [[nodiscard]] bool PrepareJob(RunRoots& roots);
    [[nodiscard]] bool PrepareFolderJob();
    [[nodiscard]] bool PrepareTaskJob();
    [[nodiscard]] bool CheckPairs(RunRoots& firstRoots);
    // The destination is a folder (a sync with --mkdir makes a missing one); otherwise the refusal
    // says why.
    [[nodiscard]] bool CheckDestination(const RootPair& pair, RunRoots& roots);
    [[nodiscard]] ExitStatus Refuse(const std::string& message);

    const CliOptions& options_;
    TerminalScreen& screen_;
    std::string programPath_;
    std::string storageFolder_;
    // Why a SavePath.ini wish was set aside, for the error log; usually empty.
    std::string storageNotice_;
    std::string logStorageFolder_;
    SyncSettings settings_;
    bool enableLog_ = true;
    bool archiveLog_ = true;
    int archiveKeep_ = 30;
    int archiveMaxMB_ = 1024;
    std::vector<RootPair> pairs_;
    std::string refusal_;
    std::string refusalPath_;     // the folder a refusal is about, for --json
    JsonReport* json_ = nullptr;  // with --json, for the run's length
};

}  // namespace vantro::cli
