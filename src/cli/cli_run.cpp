#include "cli/cli_run.h"

#include <unistd.h>

#include <fmt/format.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/plan_listing.h"
#include "cli/reporting_log_sink.h"
#include "cli/root_overlap.h"
#include "cli/signal_stop.h"
#include "cli/terminal_host.h"
#include "cli/terminal_text.h"
#include "engine/comparison_planner.h"
#include "engine/folder_catalogue.h"
#include "engine/folder_scan.h"
#include "engine/root_relation.h"
#include "engine/job_context.h"
#include "engine/run_state.h"
#include "engine/text_lookup.h"
#include "fs/program_paths.h"
#include "store/program_model.h"
#include "store/storage_location.h"
#include "fs/program_paths.h"
#include "store/task_job.h"
#include "sync/file_operations.h"
#include "run/run_guards.h"
#include "sync/run_logs.h"
#include "run/pair_pipeline.h"
#include "sync/sync_run.h"

namespace vantro::cli {

namespace {

enum class PairOutcome { Completed, Cancelled, Refused };

// A folder as a job root: absolute, so the logs name real places, and ending with "/", since rows
// are joined to it by plain concatenation. Links in the text are kept as the user wrote them.
std::string AsRoot(std::string folder) {
    if (folder.empty()) return folder;
    if (folder.front() != '/') {
        const std::string current = CurrentFolder();
        if (!current.empty()) folder = current + folder;
    }
    if (folder.back() != '/') folder += '/';
    return folder;
}

RootPair PairOf(const std::string& source, const std::string& destination) {
    return RootPair{AsRoot(source), AsRoot(destination), source, destination};
}

// RunLogs puts its folder below the storage folder with a separator of its own.
std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Everything one run owns while its steps work.
struct RunParts {
    RunState State;
    EnglishTexts Texts;
    FolderCatalogue Source;
    FolderCatalogue Destination;
};

// The cli's side of the one pipeline: the plan printed once it is made, the guards a terminal job
// needs, and a Cancel answered at a question.
class PairRunner {
public:
    PairRunner(const CliOptions& options, TerminalScreen& screen, JobContext& job, TerminalHost& host, LogSink& logs)
        : options_(options),
          screen_(screen),
          job_(job),
          host_(host),
          steps_(StandardJobSteps()),
          pipeline_(job, steps_, Guards(options, logs)) {}

    PairOutcome Run(const RootPair& pair, PairPosition position, bool announcePair) {
        const bool synchronize = options_.Command == CliCommand::Sync;
        const auto printPlan = [&] {
            if (announcePair)
                screen_.PrintOutput(
                    fmt::format("== {} -> {}", PrintableText(pair.SourceRoot), PrintableText(pair.DestinationRoot)));
            PrintPlan(screen_, job_.Source, job_.Destination,
                      job_.Settings.CopyFirst ? PhaseOrder::CopyFirst : PhaseOrder::DeleteFirst, job_.Texts);
        };
        const bool cancelledBefore = host_.Cancelled();
        const PairResult result = pipeline_.Run(synchronize ? PairJob::Synchronize : PairJob::Analyze,
                                                FolderPair{pair.SourceRoot, pair.DestinationRoot}, position, printPlan);
        if (result.Outcome == vantro::PairOutcome::Refused) {
            Refusal = result.Refusal;
            return PairOutcome::Refused;
        }
        if (synchronize && host_.Cancelled() && !cancelledBefore) {
            host_.SetStatus(fmt::format("Synchronization cancelled. ({})", job_.State.ElapsedText()));
            return PairOutcome::Cancelled;
        }
        return PairOutcome::Completed;
    }

    std::string Refusal;

private:
    static PairGuards Guards(const CliOptions& options, LogSink& logs) {
        PairGuards guards;
        guards.RefuseEmptySource = !options.AllowEmptySource;
        if (options.MaxDelete) guards.MostDeletions = static_cast<std::uint64_t>(*options.MaxDelete);
        guards.NobodyToAsk = [] { return ::isatty(STDIN_FILENO) == 0; };
        guards.Shown = [](std::string_view root) { return PrintableText(root); };
        // Straight to the logs: the sink would show it a second time on standard error.
        guards.RefusalLog = &logs;
        return guards;
    }

    const CliOptions& options_;
    TerminalScreen& screen_;
    JobContext& job_;
    TerminalHost& host_;
    const JobSteps steps_;
    PairPipeline pipeline_;
};

}  // namespace

CliRun::CliRun(const CliOptions& options, TerminalScreen& screen, std::string programPath)
    : options_(options), screen_(screen), programPath_(std::move(programPath)) {}

ExitStatus CliRun::Refuse(const std::string& message) {
    screen_.PrintError("vantro-cli: " + message);
    return ExitStatus::Refused;
}

bool CliRun::PrepareJob(RunRoots& roots) {
    // The storage folder as the window would choose it, without its start-up's side effects (no
    // change of the current folder, no installation record); the settings there are only read.
    const StorageChoice storage =
        ChooseStorage(ProgramLocation{"/proc/self/exe", programPath_}, StorageEffects::LookOnly);
    storageFolder_ = storage.StorageFolder;
    storageNotice_ = storage.Notice;
    if (storage.Kind == StorageKind::PerUser) CreateFolderChain(storageFolder_);
    if (!(options_.IsTaskMode() ? PrepareTaskJob() : PrepareFolderJob())) return false;
    options_.Overrides.ApplyTo(settings_);
    if (!ReadExcludePatterns(options_.Overrides.Exclude, settings_.ExcludePatterns, refusal_)) return false;
    ApplyEmptyFilterRule(settings_);
    if (options_.NoLog) enableLog_ = false;
    return CheckPairs(roots);
}

bool CliRun::PrepareFolderJob() {
    // The program's defaults, except that a terminal job asks only when told to; of the settings
    // file only the log switches count.
    settings_ = SyncSettings{};
    settings_.AskOperation = false;
    const LogSwitches logs = JobFromSettingsOnly(storageFolder_ + std::string(kSettingsFileName));
    enableLog_ = logs.EnableLog;
    archiveLog_ = logs.ArchiveLog;
    pairs_ = {PairOf(options_.Targets.at(0), options_.Targets.at(1))};
    return true;
}

bool CliRun::PrepareTaskJob() {
    const std::string& taskPath = options_.Targets.front();
    Result<TaskJob> loaded = JobFromSettingsAndTask(storageFolder_ + std::string(kSettingsFileName), taskPath);
    if (!loaded) {
        refusal_ =
            fmt::format("cannot open the task '{}': {}", PrintableText(taskPath),
                        loaded.Error().Code == EBADMSG ? "it is not a task file" : std::strerror(loaded.Error().Code));
        return false;
    }
    TaskJob& job = loaded.Value();
    settings_ = job.Settings;
    enableLog_ = job.Logs.EnableLog;
    archiveLog_ = job.Logs.ArchiveLog;
    // Synchronize works through the task's folder lists when both hold rows, as the window does;
    // Analyze always takes the two folders.
    if (options_.Command == CliCommand::Sync && job.UsesFolderLists()) {
        // A destination row without its source row is refused as the window refuses it.
        if (job.DestinationFolderList.size() > job.SourceFolderList.size()) {
            refusal_ = EnglishTexts().Text("FrmMain.m_acMNoMaster");
            return false;
        }
        for (std::size_t row = 0; row < job.SourceFolderList.size(); ++row) {
            const std::string destination =
                row < job.DestinationFolderList.size() ? job.DestinationFolderList[row] : std::string();
            pairs_.push_back(PairOf(job.SourceFolderList[row], destination));
        }
    } else {
        pairs_ = {PairOf(job.SourceFolder, job.DestinationFolder)};
    }
    return true;
}

bool CliRun::CheckPairs(RunRoots& roots) {
    const EnglishTexts texts;
    for (const RootPair& pair : pairs_) {
        if (pair.SourceRoot.empty()) return refusal_ = texts.Text("FrmMain.m_acMNoMaster"), false;
        if (pair.DestinationRoot.empty()) return refusal_ = texts.Text("FrmMain.m_acMNoSlave"), false;
        // The messages name the folders as given, not as the run's roots.
        for (const auto& [root, given] :
             {std::pair{pair.SourceRoot, pair.GivenSource}, std::pair{pair.DestinationRoot, pair.GivenDestination}})
            if (!IsRootFolder(root, roots))
                return refusal_ = FormatText(texts, "FrmMain.m_acMFolderExists", PrintableText(given)), false;
        if (pair.SourceRoot == pair.DestinationRoot) return refusal_ = texts.Text("FrmMain.m_acMSameFolder"), false;
        if (const auto overlap = RootOverlap(pair.SourceRoot, pair.DestinationRoot, roots))
            return refusal_ = fmt::format("refused: {}. Choose folders apart from each other.", *overlap), false;
    }
    return true;
}

ExitStatus CliRun::Run() {
    // The roots are opened once, by the folder check, and the run works on what it opened.
    RunParts parts;
    RunState& state = parts.State;
    if (!PrepareJob(state.Roots)) return Refuse(refusal_);

    const SignalStop signals(state.StopFlag);
    RunLogs logs(WithoutTrailingSeparator(storageFolder_));
    logs.EnableLog = enableLog_;
    logs.ArchiveLog = archiveLog_;
    logs.CreateLogFolder();
    ReportingLogSink sink(logs, screen_, options_.Output != Verbosity::Quiet);
    TerminalHost host(screen_, state, parts.Texts, options_.Output, settings_.AskOperation, STDIN_FILENO);
    JobContext job{settings_, parts.Source, parts.Destination, state, host, parts.Texts, sink};

    // The framing of every run: stop flag cleared, logs begun, clock started, counters reset.
    state.StopFlag = false;
    if (SignalStop::Interrupted()) state.RequestStop();
    const std::time_t start = std::time(nullptr);
    logs.BeginRunLogs(start);
    if (!storageNotice_.empty()) logs.WriteLogEntry(storageNotice_, LogTarget::Warning);
    state.RunStartTime = start;
    state.NotCopiedCount = 0;
    state.NotDeletedCount = 0;
    host.LockControls();

    PairRunner runner(options_, screen_, job, host, logs);
    PairOutcome outcome = PairOutcome::Completed;
    bool cancelled = false;
    for (std::size_t index = 0; index < pairs_.size(); ++index) {
        const PairPosition position = index + 1 == pairs_.size() ? PairPosition::Last : PairPosition::NotLast;
        outcome = runner.Run(pairs_[index], position, pairs_.size() > 1);
        cancelled = cancelled || outcome == PairOutcome::Cancelled;
        if (outcome == PairOutcome::Refused || state.Stopped()) break;
    }

    host.UnlockControls();
    state.StopFlag = true;
    logs.Flush();
    host.FinishProgress();
    screen_.FlushOutput();

    const ExitStatus refused = outcome == PairOutcome::Refused ? Refuse(runner.Refusal) : ExitStatus::Done;
    if (options_.Output != Verbosity::Quiet) screen_.PrintError(PrintableText(host.LastStatus()));
    if (outcome == PairOutcome::Refused) return refused;
    if (SignalStop::Interrupted()) return ExitStatus::Interrupted;
    // The status follows the end text: what was held back counts as failed, a mere warning does not.
    if (cancelled || state.NotCopiedInAll() > 0 || state.NotDeletedInAll() > 0) return ExitStatus::Failed;
    return ExitStatus::Done;
}

}  // namespace vantro::cli
