// The copy phase: every marked source row is copied, or for a folder row created, in the destination.
#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <cstring>

#include "base/worker_pool.h"
#include "fs/held_chain.h"
#include "fs/relative_path.h"
#include "sync/attribute_refusals.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/plan_phase.h"
#include "sync/sync_run.h"
#include "sync/tree_sides.h"

namespace vantro::plan {

namespace {

enum class CopyOutcome { Done, Failed, Interrupted };

struct CopyResult {
    CopyOutcome Outcome = CopyOutcome::Failed;
    bool Existed = false;
    // For a created file: its size and date as a scan lists them, read by the worker that made it.
    std::string SizeText = "0";
    std::string DateText = std::string(kFolderDateText);
    OsError Error;  // why it failed
};

CopyResult Interrupted() {
    CopyResult result;
    result.Outcome = CopyOutcome::Interrupted;
    return result;
}

CopyResult Failed(OsError error) {
    CopyResult result;
    result.Error = std::move(error);
    return result;
}

CopyResult CreateFolderRow(TreeSides& roots, const std::string& relativePath) {
    // Every component must be a real folder or missing; a file or a link standing where the folder
    // should be is no success, and no folder is ever made through a link.
    if (!IsConfinedRelativePath(relativePath)) return Failed(OsError{EINVAL, "confine", roots.DestinationShown(relativePath)});
    Result<fs::HeldChain*> destination = roots.Destination();
    if (!destination) return Failed(destination.Error());
    CopyResult result;
    const std::string_view folder = relativePath;
    const Result<const fs::FolderHandle*> parent = destination.Value()->ParentOf(folder, fs::MissingFolders::Create);
    if (!parent) return Failed(parent.Error());
    const std::string_view name = fs::LastNameOf(folder);
    if (name.empty()) {
        result.Existed = true;
        result.Outcome = CopyOutcome::Done;
        return result;
    }
    const Result<EntryInfo> before = fs::LookAt(*parent.Value(), name, roots.DestinationShown(relativePath));
    result.Existed = before && before->Kind == EntryKind::Folder;
    const Result<const fs::FolderHandle*> made = destination.Value()->FolderAt(folder, fs::MissingFolders::Create);
    if (!made) return Failed(made.Error());
    result.Outcome = CopyOutcome::Done;
    return result;
}

CopyResult CopyFileRow(PlanCall& call, TreeSides& roots, const std::string& relativePath,
                       AttributeRefusals& refusals) {
    // A file row must name an entry below both roots, reached through real folders only.
    const std::string shownDestination = roots.DestinationShown(relativePath);
    if (relativePath.empty() || relativePath.back() == '/') return Failed(OsError{EISDIR, "copy", shownDestination});
    if (!IsConfinedRelativePath(relativePath)) return Failed(OsError{EINVAL, "confine", shownDestination});
    Result<fs::HeldChain*> sourceChain = roots.Source();
    if (!sourceChain) return Failed(sourceChain.Error());
    Result<fs::HeldChain*> destinationChain = roots.Destination();
    if (!destinationChain) return Failed(destinationChain.Error());
    if (const auto reached = sourceChain.Value()->ParentOf(relativePath, fs::MissingFolders::Fail); !reached)
        return Failed(reached.Error());
    const Result<const fs::FolderHandle*> destinationFolder =
        destinationChain.Value()->ParentOf(relativePath, fs::MissingFolders::Create);
    if (!destinationFolder) return Failed(destinationFolder.Error());
    // Again, after the destination's: folders it created looked up their bits on the source chain.
    const Result<const fs::FolderHandle*> sourceFolder =
        sourceChain.Value()->ParentOf(relativePath, fs::MissingFolders::Fail);
    if (!sourceFolder) return Failed(sourceFolder.Error());
    fs::CallReachedHook(relativePath);

    const std::string_view name = fs::LastNameOf(relativePath);
    const EntryPlace source{sourceFolder.Value(), name, roots.SourceShown(relativePath)};
    const EntryPlace destination{destinationFolder.Value(), name, shownDestination};
    const SyncSettings& settings = call.Job.Settings;
    CopyResult result;
    const Result<EntryInfo> before = fs::LookAt(*destination.Folder, name, destination.Shown);
    result.Existed = before && before->Kind != EntryKind::Missing && before->Kind != EntryKind::Folder;
    const CancelFlag* stop = &call.Job.State.StopFlag;
    const FlushBeforeRename flush = result.Existed && settings.Flush == Durability::FlushEachReplacement
                                        ? FlushBeforeRename::Yes
                                        : FlushBeforeRename::No;
    const Status copied = settings.CopyNoWindows
                              ? OwnCopy(EffectiveCopyBuffer(settings.CopyBuffer), source, destination, stop, &refusals,
                                        flush)
                              : SystemCopy(source, destination, stop, &refusals, flush);
    if (copied) {
        // The system copy has set the times on its temporary file already; the own copy leaves them.
        if (settings.CopyNoWindows)
            static_cast<void>(KeptOrRefused(CopyEntryTimes(source, destination), KeptAttribute::Times,
                                            *destination.Folder, destination.Shown, &refusals));
        result.Outcome = CopyOutcome::Done;
        if (!result.Existed) {
            // One look gives both texts a scan would list for the new file.
            const Result<EntryInfo> created = fs::LookAt(*destination.Folder, name, destination.Shown);
            const bool found = created.Ok() && created->Kind != EntryKind::Missing;
            result.SizeText = fmt::format("{}", found ? created->Size : 0);
            result.DateText = found ? FormatLocalDate(created->ModificationSeconds()) : std::string();
        }
    } else if (call.Job.State.Stopped()) {
        // Abandoned by Stop: the previous destination is untouched and the row keeps its mark.
        result.Outcome = CopyOutcome::Interrupted;
    } else {
        result.Error = copied.Error();
    }
    return result;
}

CopyResult CarryOutRow(PlanCall& call, TreeSides& roots, const FileEntry& entry, AttributeRefusals& refusals) {
    return entry.IsFolder() ? CreateFolderRow(roots, entry.RelativePath)
                            : CopyFileRow(call, roots, entry.RelativePath, refusals);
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
            LogFailure(job, WithReason(destination + " - FAILED to create", result.Error));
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
          roots_(call.Job, call.SourceRoot, call.DestinationRoot) {
        const std::size_t threads = PoolThreadCount(kMostCopyThreads);
        if (threads > 1) {
            workers_ = std::make_unique<WorkerPool<TreeSides>>(threads, [&call] {
                return std::make_unique<TreeSides>(call.Job, call.SourceRoot, call.DestinationRoot);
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

    // What the destination's file systems could not keep, once per file system, after every row of
    // the phase is reported. A warning: the copies are done and counted so.
    void WriteAttributeWarnings() {
        for (const std::string& line : refusals_.WarningLines()) {
            call_.Job.Log.WriteLogEntry(line, LogTarget::Warning);
            LogActivity(call_.Job, line);
        }
    }

private:
    PhaseEnd CarryOutHere(PhaseConfirmation& confirmation, std::size_t row, const FileEntry& entry) {
        const EntryDecision decision = confirmation.Decide(call_.SourceRoot + entry.RelativePath);
        if (decision == EntryDecision::Cancel) return PhaseEnd::Cancelled;
        if (decision == EntryDecision::CarryOut)
            RecordOutcome(call_, row, entry, CarryOutRow(call_, roots_, entry, refusals_));
        return PhaseEnd::Completed;
    }

    void HandOut(EntryDecision decision, std::size_t row, FileEntry entry) {
        HandedOutRow handed{row, std::move(entry), std::nullopt};
        if (decision == EntryDecision::CarryOut) {
            PlanCall& call = call_;
            AttributeRefusals& refusals = refusals_;
            handed.Result = workers_->Submit<CopyResult>([&call, &refusals, entry = handed.Entry](TreeSides& roots) {
                // A row not begun when Stop came is left as it is, marked.
                if (call.Job.State.Stopped()) return Interrupted();
                return CarryOutRow(call, roots, entry, refusals);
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
    TreeSides roots_;
    AttributeRefusals refusals_;  // before the workers, which note into it
    std::unique_ptr<WorkerPool<TreeSides>> workers_;
    std::deque<HandedOutRow> handedOut_;
};

}  // namespace

PhaseEnd RunCopyPhase(PlanCall& call) {
    WriteCopyHeader(call.Job);
    PhaseConfirmation confirmation(call, "FrmMain.m_acMCopyConfirm");
    CopyPipeline pipeline(call);
    const PhaseEnd end = pipeline.Run(confirmation);
    pipeline.WriteAttributeWarnings();
    return end;
}

}  // namespace vantro::plan
