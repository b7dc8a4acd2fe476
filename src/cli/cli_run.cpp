#include "cli/cli_run.h"

#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "cli/json_report.h"
#include "cli/one_file_system.h"
#include "cli/plan_listing.h"
#include "cli/reporting_log_sink.h"
#include "cli/root_overlap.h"
#include "cli/signal_stop.h"
#include "cli/terminal_host.h"
#include "cli/terminal_text.h"
#include "engine/folder_catalogue.h"
#include "engine/job_context.h"
#include "engine/plan/comparison_planner.h"
#include "engine/run_failure.h"
#include "engine/run_state.h"
#include "engine/scan/entry_names.h"
#include "engine/scan/folder_scan.h"
#include "engine/scan/root_relation.h"
#include "engine/text_lookup.h"
#include "fs/document_file.h"
#include "fs/program_paths.h"
#include "run/pair_pipeline.h"
#include "run/run_frame.h"
#include "run/run_guards.h"
#include "store/program_model.h"
#include "store/storage_location.h"
#include "store/task_job.h"
#include "sync/file_operations.h"
#include "sync/run_logs.h"
#include "sync/sync_run.h"

namespace vantro::cli {

namespace {

// The roots are absolute, so the logs name real places.
RootPair PairOf(const std::string& source, const std::string& destination) {
    const std::string current = CurrentFolder();
    return RootPair{RootsOf(source, destination, current), source, destination};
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
    PairPlan Plan;
};

// The mount points below root whose folder is on another device than root itself (a bind mount of
// the same file system is not); relative to root. Looked at by path: the answer only chooses what
// the run leaves out, on both sides alike.
std::vector<std::string> OtherDevicesBelow(const std::string& mountinfo, const std::string& root) {
    std::vector<std::string> found;
    const Result<std::string> resolved = ResolvedPath(root);
    const Result<EntryInfo> rootInfo = LookAtFollowingLinks(root);
    if (!resolved || !rootInfo) return found;
    std::string resolvedRoot = resolved.Value();
    if (!resolvedRoot.ends_with('/')) resolvedRoot += '/';
    for (std::string& relative : MountPointsBelow(mountinfo, resolvedRoot)) {
        const Result<EntryInfo> info = LookAtFollowingLinks(resolvedRoot + relative);
        if (info && info->Kind == EntryKind::Folder && info->Identity.Device != rootInfo->Identity.Device)
            found.push_back(std::move(relative));
    }
    return found;
}

// The cli's side of the one pipeline: the plan printed once it is made, the guards a terminal job
// needs, and a Cancel answered at a question.
class PairRunner {
public:
    PairRunner(const CliOptions& options, TerminalScreen& screen, JobContext& job, PairPlan& plan,
               SyncSettings& settings, TerminalHost& host, LogSink& logs, JsonReport* json)
        : options_(options),
          screen_(screen),
          job_(job),
          plan_(plan),
          host_(host),
          json_(json),
          settings_(settings),
          basePatterns_(settings.ExcludePatterns),
          logs_(job.Log),
          steps_(StandardJobSteps()),
          pipeline_(job, plan, steps_, Guards(options, logs)) {}

    PairOutcome Run(const RootPair& pair, PairPosition position, bool announcePair) {
        if (options_.OneFileSystem) LeaveOutOtherDevices(pair);
        const bool synchronize = options_.Command == CliCommand::Sync;
        const PhaseOrder order = job_.Settings.CopyFirst ? PhaseOrder::CopyFirst : PhaseOrder::DeleteFirst;
        const auto printPlan = [&] {
            if (json_ != nullptr) return TellPlanAsJson(pair, synchronize, order);
            // A quiet sync is for scripts that only look at the exit status.
            if (synchronize && options_.Output == Verbosity::Quiet) return;
            if (announcePair)
                screen_.PrintOutput(
                    fmt::format("== {} -> {}", PrintableText(pair.Source), PrintableText(pair.Destination)));
            PrintPlan(screen_, job_.Source, job_.Destination, plan_.AttributeUpdates, order, job_.Texts);
        };
        if (json_ != nullptr) json_->SetRoots(pair.Source, pair.Destination);
        const bool cancelledBefore = host_.Cancelled();
        const PairResult result =
            pipeline_.Run(synchronize ? PairJob::Synchronize : PairJob::Analyze, pair, position, printPlan);
        if (result.Outcome == PairOutcome::Refused) {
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
    // The entries of the plans made so far (--json's summary of an analyze).
    JsonTotals Planned;

private:
    void TellPlanAsJson(const RootPair& pair, bool synchronize, PhaseOrder order) {
        std::vector<PlannedEntry> entries = PlannedEntries(job_.Source, job_.Destination, plan_.Reasons,
                                                           job_.State.Roots, pair.Source, pair.Destination, order);
        for (const PlannedEntry& entry : entries) {
            if (entry.What == CarriedOutEntry::Operation::Copy) {
                ++Planned.Copies;
                Planned.Bytes += entry.Size;
            } else {
                ++Planned.Deletions;
            }
        }
        // A sync tells each entry once it is carried out.
        if (synchronize)
            json_->Expect(entries);
        else
            json_->PrintPlan(entries, plan_.AttributeUpdates);
    }

    // The folders on another device than their root, on either side, as excludes of this pair only,
    // with a note for each.
    void LeaveOutOtherDevices(const RootPair& pair) {
        std::set<std::string> relatives;
        std::string mountinfo;
        if (ReadRegularFile("/proc/self/mountinfo", mountinfo)) {
            for (const CaptionSide side : {CaptionSide::Source, CaptionSide::Destination}) {
                const std::string& root = side == CaptionSide::Source ? pair.Source : pair.Destination;
                for (std::string& relative : OtherDevicesBelow(mountinfo, root)) {
                    logs_.WriteFailure(EntryFailure(FailureKind::OtherFileSystem, side, root, relative + '/'));
                    relatives.insert(std::move(relative));
                }
            }
        }
        settings_.ExcludePatterns = basePatterns_;
        for (const std::string& relative : relatives) settings_.ExcludePatterns.push_back(ExactFolderPattern(relative));
    }

    static PairGuards Guards(const CliOptions& options, LogSink& logs) {
        PairGuards guards;
        guards.RefuseEmptySource = !options.AllowEmptySource;
        if (options.MaxDelete) guards.MostDeletions = static_cast<std::uint64_t>(*options.MaxDelete);
        // A quiet sync prints no plan, and --json tells its entries as objects, not as a plan above.
        guards.PlanShown =
            !options.Json && !(options.Command == CliCommand::Sync && options.Output == Verbosity::Quiet);
        guards.NobodyToAsk = [] { return ::isatty(STDIN_FILENO) == 0; };
        guards.Shown = [](std::string_view root) { return PrintableText(root); };
        // Straight to the logs: the sink would show it a second time on standard error.
        guards.RefusalLog = &logs;
        return guards;
    }

    const CliOptions& options_;
    TerminalScreen& screen_;
    JobContext& job_;
    PairPlan& plan_;
    TerminalHost& host_;
    JsonReport* json_;
    SyncSettings& settings_;  // job_'s, whose excludes -x sets per pair
    const std::vector<std::string> basePatterns_;
    LogSink& logs_;
    const JobSteps steps_;
    PairPipeline pipeline_;
};

// Why a root is no folder: "Folder … does not exist!" when nothing is there (or it cannot be told),
// otherwise what stands there instead.
std::string NoFolderText(std::string_view side, const std::string& root, const std::string& given) {
    const Result<EntryInfo> seen = LookAtFollowingLinks(WithoutTrailingSeparator(root));
    if (seen && seen->Kind != EntryKind::Missing && seen->Kind != EntryKind::Folder)
        return fmt::format("{} '{}' is {}, not a folder.", side, PrintableText(given),
                           EntryKindText(seen->Kind, seen->Special));
    return FormatText(EnglishTexts(), "FrmMain.m_acMFolderExists", PrintableText(given));
}

// The status follows the end text: what was held back counts as failed, a mere warning does not.
ExitStatus EndStatus(PairOutcome outcome, bool cancelled, const RunState& state, const PairPlan& plan) {
    if (outcome == PairOutcome::Refused) return ExitStatus::Refused;
    if (SignalStop::Interrupted()) return ExitStatus::Interrupted;
    if (cancelled || NotCopiedInAll(state, plan) > 0 || NotDeletedInAll(state, plan) > 0) return ExitStatus::Failed;
    return ExitStatus::Done;
}

RunEnd EndOf(ExitStatus status) {
    switch (status) {
        case ExitStatus::Failed:
            return RunEnd::Failed;
        case ExitStatus::Refused:
            return RunEnd::Refused;
        case ExitStatus::Interrupted:
            return RunEnd::Interrupted;
        case ExitStatus::Done:
            break;
    }
    return RunEnd::Done;
}

}  // namespace

CliRun::CliRun(const CliOptions& options, TerminalScreen& screen, std::string programPath)
    : options_(options), screen_(screen), programPath_(std::move(programPath)) {}

ExitStatus CliRun::Refuse(const std::string& message) {
    screen_.PrintError("vantro-cli: " + message);
    if (json_ != nullptr) {
        json_->PrintError(message, refusalPath_);
    }
    return ExitStatus::Refused;
}

bool CliRun::PrepareJob(RunRoots& roots) {
    // The storage folder as the window would choose it, without its start-up's side effects (no
    // change of the current folder, no installation record); the settings there are only read.
    const StorageChoice storage =
        ChooseStorage(ProgramLocation{"/proc/self/exe", programPath_}, StorageEffects::LookOnly);
    storageFolder_ = storage.StorageFolder;
    storageNotice_ = storage.Notice;
    logStorageFolder_ = storage.LogStorageFolder;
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
    // A file changed in place at the same size is still found; --no-date turns it off.
    settings_.CheckDate = true;
    settings_.DateMode = 0;
    const LogSwitches logs = JobFromSettingsOnly(storageFolder_ + std::string(kSettingsFileName));
    enableLog_ = logs.EnableLog;
    archiveLog_ = logs.ArchiveLog;
    archiveKeep_ = logs.ArchiveLogKeep;
    archiveMaxMB_ = logs.ArchiveLogMaxMB;
    settings_.LogChangesOnly = logs.LogChangesOnly;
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
    archiveKeep_ = job.Logs.ArchiveLogKeep;
    archiveMaxMB_ = job.Logs.ArchiveLogMaxMB;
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

bool CliRun::CheckPairs(RunRoots& firstRoots) {
    const EnglishTexts texts;
    for (const RootPair& pair : pairs_) {
        // The first pair runs on the folders its check opened; a later one's are let go after its check
        // and opened again when it runs (where the scan finds trees that meet by itself), so a long
        // folder list holds one pair's folders at a time.
        RunRoots laterRoots;
        RunRoots& roots = &pair == &pairs_.front() ? firstRoots : laterRoots;
        if (json_ != nullptr) json_->SetRoots(pair.Source, pair.Destination);
        refusalPath_ = pair.Source;
        if (pair.Source.empty()) return refusal_ = texts.Text("FrmMain.m_acMNoMaster"), false;
        if (pair.Destination.empty()) return refusal_ = texts.Text("FrmMain.m_acMNoSlave"), false;
        // The messages name the folders as given, not as the run's roots.
        if (!IsRootFolder(pair.Source, roots))
            return refusal_ = NoFolderText("Source", pair.Source, pair.GivenSource), false;
        refusalPath_ = pair.Destination;
        if (!CheckDestination(pair, roots)) return false;
        if (pair.Source == pair.Destination) return refusal_ = texts.Text("FrmMain.m_acMSameFolder"), false;
        if (const auto overlap = RootOverlap(pair.Source, pair.Destination, roots))
            return refusal_ = fmt::format("refused: {}. Choose folders apart from each other.", *overlap), false;
    }
    return true;
}

bool CliRun::CheckDestination(const RootPair& pair, RunRoots& roots) {
    const Result<EntryInfo> destination = LookAtFollowingLinks(pair.Destination);
    const bool destinationMissing = destination && destination->Kind == EntryKind::Missing;
    // Only a sync makes the folder: an analyze changes nothing.
    const bool making = destinationMissing && options_.MakeDestination && options_.Command == CliCommand::Sync;
    const Status made = making ? MakeFolderChain(pair.Destination) : Status::Success();
    if (IsRootFolder(pair.Destination, roots)) return true;
    refusal_ = NoFolderText("Destination", pair.Destination, pair.GivenDestination);
    if (!made)
        refusal_ += fmt::format(" (--mkdir could not create it: {})", PrintableText(made.Error().Message()));
    else if (destinationMissing && !making)
        refusal_ += options_.Command == CliCommand::Sync ? " (use --mkdir to create it)" : " (sync --mkdir creates it)";
    return false;
}

ExitStatus CliRun::Run() {
    // The roots are opened once, by the folder check, and the run works on what it opened.
    RunParts parts;
    RunState& state = parts.State;
    std::optional<JsonReport> json;
    if (options_.Json) json_ = &json.emplace(screen_);
    if (!PrepareJob(state.Roots)) {
        const ExitStatus refused = Refuse(refusal_);
        if (json_ != nullptr) json_->PrintSummary({}, RunEnd::Refused);
        return refused;
    }

    const SignalStop signals(state.StopFlag);
    RunLogs logs(WithoutTrailingSeparator(logStorageFolder_.empty() ? storageFolder_ : logStorageFolder_));
    logs.EnableLog = enableLog_;
    logs.ArchiveLog = archiveLog_;
    logs.ArchiveKeep = archiveKeep_;
    logs.ArchiveMaxMB = archiveMaxMB_;
    logs.CreateLogFolder();
    ReportingLogSink sink(logs, screen_, options_.Output != Verbosity::Quiet, json_);
    TerminalHost host(screen_, state, parts.Texts, options_.Output, settings_.AskOperation, STDIN_FILENO);
    if (json_ != nullptr) host.TellCarriedOut([this](const CarriedOutEntry& entry) { json_->PrintCarriedOut(entry); });
    JobContext job{settings_, parts.Source, parts.Destination, state, host, parts.Texts, sink};

    // The framing of every run; the clock redraws the progress line.
    RunFrame frame(state, parts.Plan, logs, host);
    frame.Begin(options_.Command == CliCommand::Sync ? PairJob::Synchronize : PairJob::Analyze, std::time(nullptr),
                TerminalHost::kRedrawInterval);
    if (SignalStop::Interrupted()) state.RequestStop();
    if (!storageNotice_.empty()) logs.WriteLogEntry(storageNotice_, LogTarget::Warning);
    host.LockControls();

    PairRunner runner(options_, screen_, job, parts.Plan, settings_, host, logs, json_);
    PairOutcome outcome = PairOutcome::Completed;
    bool cancelled = false;
    for (std::size_t index = 0; index < pairs_.size(); ++index) {
        const PairPosition position = index + 1 == pairs_.size() ? PairPosition::Last : PairPosition::NotLast;
        // A refusal of the pipeline is about what the plan would do to the destination.
        refusalPath_ = pairs_[index].Destination;
        outcome = runner.Run(pairs_[index], position, pairs_.size() > 1);
        cancelled = cancelled || outcome == PairOutcome::Cancelled;
        if (outcome == PairOutcome::Refused || state.Stopped()) break;
    }

    host.UnlockControls();
    frame.End();
    frame.Join();  // no clock draws over the end
    logs.Flush();
    host.FinishProgress();
    screen_.FlushOutput();

    const ExitStatus status = EndStatus(outcome, cancelled, state, parts.Plan);
    // The plan's entries a refusal or a stop left undone come before the refusal's own object.
    if (json_ != nullptr) json_->PrintNotDone();
    if (outcome == PairOutcome::Refused) static_cast<void>(Refuse(runner.Refusal));
    if (json_ != nullptr) {
        JsonTotals totals = options_.Command == CliCommand::Sync ? json_->CarriedOut() : runner.Planned;
        // What the run held back or could not read counts as failed, as in the exit status.
        totals.Failed = std::max<std::int64_t>(totals.Failed,
                                               NotCopiedInAll(state, parts.Plan) + NotDeletedInAll(state, parts.Plan));
        json_->PrintSummary(totals, EndOf(status));
    }
    // The end text once: -vv printed it with its step lines already.
    if (options_.Output != Verbosity::Quiet && !host.LastStatusShown())
        screen_.PrintError(PrintableText(host.LastStatus()));
    return status;
}

}  // namespace vantro::cli
