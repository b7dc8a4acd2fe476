// The copy phase: every marked source row is copied, or for a folder row created, in the destination.
#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "sync/confined_path.h"
#include "sync/file_operations.h"
#include "sync/plan_phase.h"
#include "sync/sync_run.h"
#include "base/worker_pool.h"

namespace vantro::plan {

namespace {

enum class CopyOutcome { Done, Failed, Interrupted };

struct CopyResult {
    CopyOutcome Outcome = CopyOutcome::Failed;
    bool Existed = false;
    // For a created file: its size and date as a scan lists them, read by the worker that made it.
    std::string SizeText = "0";
    std::string DateText = std::string(kFolderDateText);
};

// The text up to and including the last "/": the folder a file is written into.
std::string ParentText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Both roots, held open for the phase; each thread that copies holds its own.
struct PhaseRoots {
    PhaseRoots(const std::string& source, const std::string& destination) : Source(source), Destination(destination) {}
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
        // The system copy has set the times on its temporary file already; the own copy leaves them.
        if (settings.CopyNoWindows) static_cast<void>(CopyFileTimes(source, destination));
        result.Outcome = CopyOutcome::Done;
        if (!result.Existed) {
            // One look gives both texts a scan would list for the new file.
            const Result<EntryInfo> created = LookAt(destination);
            const bool found = created.Ok() && created->Kind != EntryKind::Missing;
            result.SizeText = fmt::format("{}", found ? created->Size : 0);
            result.DateText = found ? FormatLocalDate(created->ModificationTime.tv_sec) : std::string();
        }
    } else if (call.Job.State.Stopped()) {
        // Abandoned by Stop: the previous destination is untouched and the row keeps its mark.
        result.Outcome = CopyOutcome::Interrupted;
    }
    return result;
}

CopyResult CarryOutRow(PlanCall& call, PhaseRoots& roots, const FileEntry& entry) {
    return entry.IsFolder() ? CreateFolderRow(call, roots, entry.RelativePath)
                            : CopyFileRow(call, roots, entry.RelativePath);
}

// The outcome of one row on the run thread: its mark, the new destination row and the log lines.
void RecordOutcome(PlanCall& call, std::size_t row, const FileEntry& entry, const CopyResult& result) {
    JobContext& job = call.Job;
    const std::string destination = call.DestinationRoot + entry.RelativePath;
    switch (result.Outcome) {
        case CopyOutcome::Done:
            job.Source.SetMarked(row, false);
            if (!result.Existed) {
                job.Destination.AppendRow(entry.RelativePath, result.SizeText, result.DateText);
                LogActivity(job, entry.RelativePath + '\t' + result.SizeText + '\t' + result.DateText);
            }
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

// Copies run on a few threads while the run thread hands the rows out and reports them in the
// catalogue's order, so logs, marks and the status line read as if one row followed the other.
// Small files are bound by per-file system calls, which overlap well.
constexpr std::size_t kMostCopyThreads = 4;
constexpr std::size_t kRowsAheadPerThread = 8;

// A row handed out: its decision is taken, its copy may still be under way.
struct HandedOutRow {
    std::size_t Row;
    FileEntry Entry;
    std::optional<std::future<CopyResult>> Result;  // none for a row the answers skip
};

class CopyPipeline {
public:
    explicit CopyPipeline(PlanCall& call)
        : call_(call),
          progress_(call.Job, "FrmMain.m_acMCopyingMaster", call.Job.Source.CountMarked()),
          roots_(call.SourceRoot, call.DestinationRoot) {
        const std::size_t threads = PoolThreadCount(kMostCopyThreads);
        if (threads > 1) {
            workers_ = std::make_unique<WorkerPool<PhaseRoots>>(threads, [&call] {
                return std::make_unique<PhaseRoots>(call.SourceRoot, call.DestinationRoot);
            });
            if (workers_->ThreadCount() < 2) workers_.reset();
        }
    }

    PhaseEnd Run(PhaseConfirmation& confirmation) {
        JobContext& job = call_.Job;
        for (std::size_t row = 0; row < job.Source.Count() && !job.State.Stopped(); ++row) {
            FileEntry entry = job.Source.GetRow(row);
            if (!entry.Marked) continue;
            // The status line names the row when its decision is taken, as it would one at a time.
            progress_.Reached(entry.RelativePath);
            if (!workers_ || confirmation.WillAsk()) {
                // A question is put only once everything before it is done and reported.
                ReportAll();
                if (CarryOutHere(confirmation, row, entry) == PhaseEnd::Cancelled) return PhaseEnd::Cancelled;
                continue;
            }
            HandOut(confirmation.Answered(), row, std::move(entry));
            if (handedOut_.size() >= workers_->ThreadCount() * kRowsAheadPerThread) ReportFront();
        }
        ReportAll();
        return PhaseEnd::Completed;
    }

private:
    PhaseEnd CarryOutHere(PhaseConfirmation& confirmation, std::size_t row, const FileEntry& entry) {
        const EntryDecision decision = confirmation.Decide(call_.SourceRoot + entry.RelativePath);
        if (decision == EntryDecision::Cancel) return PhaseEnd::Cancelled;
        if (decision == EntryDecision::CarryOut) RecordOutcome(call_, row, entry, CarryOutRow(call_, roots_, entry));
        return PhaseEnd::Completed;
    }

    void HandOut(EntryDecision decision, std::size_t row, FileEntry entry) {
        HandedOutRow handed{row, std::move(entry), std::nullopt};
        if (decision == EntryDecision::CarryOut) {
            PlanCall& call = call_;
            handed.Result = workers_->Submit<CopyResult>([&call, entry = handed.Entry](PhaseRoots& roots) {
                // A row not begun when Stop came is left as it is, marked.
                if (call.Job.State.Stopped()) return CopyResult{CopyOutcome::Interrupted};
                return CarryOutRow(call, roots, entry);
            });
        }
        handedOut_.push_back(std::move(handed));
    }

    void ReportFront() {
        HandedOutRow handed = std::move(handedOut_.front());
        handedOut_.pop_front();
        if (handed.Result) RecordOutcome(call_, handed.Row, handed.Entry, handed.Result->get());
    }

    void ReportAll() {
        while (!handedOut_.empty()) ReportFront();
    }

    PlanCall& call_;
    PhaseProgress progress_;
    PhaseRoots roots_;
    std::unique_ptr<WorkerPool<PhaseRoots>> workers_;
    std::deque<HandedOutRow> handedOut_;
};

}  // namespace

PhaseEnd RunCopyPhase(PlanCall& call) {
    WriteCopyHeader(call.Job);
    PhaseConfirmation confirmation(call, "FrmMain.m_acMCopyConfirm");
    return CopyPipeline(call).Run(confirmation);
}

}  // namespace vantro::plan
