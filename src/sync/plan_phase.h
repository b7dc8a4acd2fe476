#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/job_context.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_failure.h"
#include "engine/run_roots.h"
#include "sync/attribute_refusals.h"
#include "sync/layer_names.h"

namespace vantro::sync {
class TreeSides;
}  // namespace vantro::sync

// The two phases of carrying out a plan, and what they share within one call.
namespace vantro::sync {

// State of one ExecutePlan call.
struct PlanCall {
    JobContext& Job;
    const Roots& Pair;
    PairPlan& Plan;
    bool YesToAll = false;  // once answered, no more questions in either phase
    // What the destination's file systems could not keep, over every phase of the call.
    AttributeRefusals Refusals;
    // Destination folders that get the source folder's times once every phase is done: those the
    // run changed something in or made, and those ("" the root) the plan gives a time.
    std::set<std::string> FoldersToTime;
    // First names of the plan's linked names that the copy phase has copied: the others are linked
    // to them.
    std::set<std::string, std::less<>> CopiedFirstNames;
    // Destination folders a user's copy opened up for itself (they shut their owner out), with the
    // bits they had; given back at the end of the call. Copy threads add to it.
    std::mutex OpenedLock;
    std::map<std::string, unsigned, std::less<>> OpenedFolders;
};

// An entry the call made, replaced or removed: every folder above it changed, the root aside.
void NoteChangedEntry(PlanCall& call, std::string_view relativePath);
// A folder the call made, or whose time the plan mirrors.
void NoteFolderToTime(PlanCall& call, std::string_view relativeFolder);

enum class PhaseEnd { Completed, Cancelled };

[[nodiscard]] PhaseEnd RunCopyPhase(PlanCall& call);
[[nodiscard]] PhaseEnd RunDeletePhase(PlanCall& call);
// The plan's attribute updates, after the copies and deletions (attribute_phase.cpp).
[[nodiscard]] PhaseEnd RunAttributePhase(PlanCall& call);
// The times of FoldersToTime, deepest first, after everything else (attribute_phase.cpp).
void MirrorFolderTimes(PlanCall& call);
// A copy, a new folder or a deletion the destination folder refused (EACCES) in a run that is not
// root: where the folder is ours and shuts us out, it is opened up (0700 added) and noted, and true
// says to try again.
[[nodiscard]] bool OpenUpFolder(PlanCall& call, const fs::FolderHandle& folder, std::string_view relativeFolder,
                                const std::string& shown);
// Every folder so opened gets its bits back, deepest first, whatever ended the call: the source
// folder's where attributes are mirrored, else those it had (attribute_phase.cpp).
void GiveBackFolderBits(PlanCall& call);

class TreeSides;
// One entry copied outside the marks, on the run thread (an attribute update whose entries changed
// since the plan, or whose destination has other names too), by the copy phase's copy of one row.
// Told: reported, counted and logged as a marked row is. Untold: nothing is said; the failure is
// handed back for the caller to tell.
enum class CopyTelling { Told, Untold };
struct UnmarkedCopy {
    bool Done = false;
    std::optional<RunFailure> Failure;
};
[[nodiscard]] UnmarkedCopy CopyUnmarkedEntry(PlanCall& call, TreeSides& sides, const FileEntry& entry,
                                             CopyTelling telling);

// What the destination's file systems could not keep and is not said yet: warnings in both logs.
void WriteAttributeWarnings(PlanCall& call);

// One phase's progress: the status line "%s [%d/%d]: %s " and the progress bar.
class PhaseProgress {
public:
    PhaseProgress(JobContext& job, std::string_view prefixKey, std::size_t total);
    void Reached(std::string_view relativePath);

private:
    JobContext& job_;
    std::string prefix_;
    std::size_t total_;
    std::size_t done_ = 0;
};

enum class EntryDecision { CarryOut, Skip, Cancel };

// The confirmation of one phase. The question is asked while "Confirm file operations" is ticked
// (read afresh for every entry) and yes-to-all is not given; otherwise the phase's last answer rules.
class PhaseConfirmation {
public:
    PhaseConfirmation(PlanCall& call, std::string_view questionKey) : call_(call), questionKey_(questionKey) {}
    [[nodiscard]] EntryDecision Decide(const std::string& path);
    // Whether Decide would put the question for the next entry now.
    [[nodiscard]] bool WillAsk() const;
    // The decision the answers so far give, without a question.
    [[nodiscard]] EntryDecision Answered() const;

private:
    PlanCall& call_;
    std::string_view questionKey_;
    ConfirmAnswer lastAnswer_ = ConfirmAnswer::Yes;
};

enum class RowDeletion { Removed, Kept, Cancelled };

// The delete phase's work on one marked destination row: the question, the removal (and the folders
// it leaves empty, below keep: "" for the root), the report and the log lines. A removed row leaves
// the catalogue; Kept: declined or failed (counted and logged).
[[nodiscard]] RowDeletion DeleteMarkedRow(PlanCall& call, TreeSides& sides, PhaseConfirmation& confirmation,
                                          std::size_t row, std::string_view keep);

// "%s - FAILED to ..." goes to the error log first, then to the activity log.
void LogFailure(JobContext& job, const RunFailure& failure);
// The same for the failure of the entry just told to the host.
void LogEntryFailure(JobContext& job, const RunFailure& failure);
void LogActivity(JobContext& job, const std::string& line);

}  // namespace vantro::sync
