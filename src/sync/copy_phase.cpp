// The copy phase: every marked source row is copied, or for a folder row created, in the destination.
#include <fmt/format.h>

#include "sync/confined_path.h"
#include "sync/file_operations.h"
#include "sync/plan_phase.h"

namespace vantro::plan {

namespace {

constexpr std::string_view kCopyHeader =
    "\r\nResult of folder syncronization\r\n------------------------------------------\r\n";

enum class CopyOutcome { Done, Failed, Interrupted };

struct CopyResult {
    CopyOutcome Outcome = CopyOutcome::Failed;
    bool Existed = false;
};

// The text up to and including the last "/": the folder a file is written into.
std::string ParentText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Both roots, held open for the phase.
struct PhaseRoots {
    ConfinedRoot Source;
    ConfinedRoot Destination;
};

CopyResult CreateFolderRow(PlanCall& call, PhaseRoots& roots, const std::string& relativePath) {
    // Every component must be a real folder or missing; a file or a link standing where the folder
    // should be is no success, and mkdir must never run through a link.
    if (!roots.Destination.Check(relativePath, WalkEnd::ThroughLastComponent)) return {};
    const std::string destination = call.DestinationRoot + relativePath;
    CopyResult result;
    result.Existed = FolderExists(destination);
    CreateFolderPath(destination);
    result.Outcome = FolderExists(destination) ? CopyOutcome::Done : CopyOutcome::Failed;
    return result;
}

CopyResult CopyFileRow(PlanCall& call, PhaseRoots& roots, const std::string& relativePath) {
    // A file row must name an entry below both roots, reached through real folders only.
    if (relativePath.empty() || relativePath.back() == '/') return {};
    if (!roots.Source.Check(relativePath, WalkEnd::BeforeLastComponent)) return {};
    if (!roots.Destination.Check(relativePath, WalkEnd::BeforeLastComponent)) return {};

    const SyncSettings& settings = call.Job.Settings;
    const std::string source = call.SourceRoot + relativePath;
    const std::string destination = call.DestinationRoot + relativePath;
    CopyResult result;
    result.Existed = FileExists(destination);
    CreateFolderPath(ParentText(destination));
    const CancelFlag* stop = &call.Job.State.StopFlag;
    const Status copied = settings.CopyNoWindows
                              ? BufferedCopyFile(EffectiveCopyBuffer(settings.CopyBuffer), source, destination, stop)
                              : ShellCopyFile(source, destination, stop);
    if (copied) {
        static_cast<void>(CopyFileTimes(source, destination));
        result.Outcome = CopyOutcome::Done;
    } else if (call.Job.State.Stopped()) {
        // Abandoned by Stop: the previous destination is untouched and the row keeps its mark.
        result.Outcome = CopyOutcome::Interrupted;
    }
    return result;
}

// The new destination row, as a scan would list it, and its log line.
void AppendCreatedRow(JobContext& job, const std::string& relativePath, const std::string& destination, bool isFolder) {
    std::string sizeText = "0";
    std::string dateText(kFolderDateText);
    if (!isFolder) {
        const Result<std::int64_t> size = FileSizeOf(destination);
        sizeText = fmt::format("{}", size.Ok() ? size.Value() : 0);
        dateText = LocalDateText(destination, 0);
    }
    job.Destination.AppendRow(relativePath, sizeText, dateText);
    LogActivity(job, relativePath + '\t' + sizeText + '\t' + dateText);
}

}  // namespace

PhaseEnd RunCopyPhase(PlanCall& call) {
    JobContext& job = call.Job;
    job.Log.WriteLogEntry(kCopyHeader, LogTarget::Activity);
    PhaseConfirmation confirmation(call, "FrmMain.m_acMCopyConfirm");
    PhaseProgress progress(job, "FrmMain.m_acMCopyingMaster", job.Source.CountMarked());
    PhaseRoots roots{ConfinedRoot(call.SourceRoot), ConfinedRoot(call.DestinationRoot)};

    for (std::size_t row = 0; row < job.Source.Count() && !job.State.Stopped(); ++row) {
        const FileEntry entry = job.Source.GetRow(row);
        if (!entry.Marked) continue;
        progress.Reached(entry.RelativePath);
        const std::string source = call.SourceRoot + entry.RelativePath;
        const std::string destination = call.DestinationRoot + entry.RelativePath;

        const EntryDecision decision = confirmation.Decide(source);
        if (decision == EntryDecision::Cancel) return PhaseEnd::Cancelled;
        if (decision == EntryDecision::Skip) continue;

        const CopyResult result = entry.IsFolder() ? CreateFolderRow(call, roots, entry.RelativePath)
                                                   : CopyFileRow(call, roots, entry.RelativePath);
        switch (result.Outcome) {
            case CopyOutcome::Done:
                job.Source.SetMarked(row, false);
                if (!result.Existed) AppendCreatedRow(job, entry.RelativePath, destination, entry.IsFolder());
                LogActivity(job, destination + " - created successfully");
                break;
            case CopyOutcome::Failed:
                job.State.NotCopiedCount.fetch_add(1);
                LogFailure(job, destination + " - FAILED to create");
                break;
            case CopyOutcome::Interrupted:
                break;
        }
    }
    return PhaseEnd::Completed;
}

}  // namespace vantro::plan
