#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/layer_names.h"
#include "engine/plan/copy_reasons.h"
#include "engine/plan/row_notes.h"
#include "engine/run_roots.h"
#include "engine/scan/time_evidence.h"

namespace vantro::engine {

// What every run shares with the window. Only StopFlag is written by several threads.
struct RunState {
    // False while a run is active; set by Stop, by closing and by each worker as its last step.
    std::atomic<bool> StopFlag{true};
    std::atomic<bool> AutoExecRun{false};
    std::atomic<std::int64_t> RunStartTime{0};  // seconds since the epoch
    std::atomic<int> NotCopiedCount{0};
    std::atomic<int> NotDeletedCount{0};
    // Rows the comparison or a guard left unmarked because they could not be judged safely: the end of
    // the run counts them with the failures. The comparison's count outlives its run, so an Execute
    // after an Analyze still reports what that analysis held back.
    std::atomic<int> HeldBackCopies{0};
    std::atomic<int> HeldBackDeletions{0};
    // Set when a guard, or trees that meet, refused the run.
    std::atomic<bool> GuardRefused{false};

    // What the end of a sync reports as not copied and not deleted.
    [[nodiscard]] int NotCopiedInAll() const { return NotCopiedCount.load() + HeldBackCopies.load(); }
    [[nodiscard]] int NotDeletedInAll() const { return NotDeletedCount.load() + HeldBackDeletions.load(); }

    // The roots this run has opened.
    RunRoots Roots;

    // What the latest scan saw of each side's file times; the date test's tolerance looks at it.
    TimeEvidence SourceTimes;
    TimeEvidence DestinationTimes;
    // The catalogues' revisions as the latest scan left them. The comparison that follows the scan
    // takes it: a row scanned a moment ago tells its entry's kind, size and time as a look would.
    struct ScanRecord {
        std::uint64_t SourceRevision = 0;
        std::uint64_t DestinationRevision = 0;
    };
    std::optional<ScanRecord> LatestScan;
    // Names the comparison found differing only in letter case, for the copy phase.
    RowNotes PlanNotes;
    // Why each source row the comparison marked was marked.
    CopyReasons PlanReasons;

    // Set when a scan finds the trees overlapping; the run then changes nothing.
    void RefuseChanges(std::string reason);
    [[nodiscard]] std::optional<std::string> ChangesRefused() const;
    void ClearRefusal();

    // Temporary copies of other runs that the destination's scan met, by relative path; a sync
    // removes those nobody is writing any more.
    void NoteTemporaryLeftover(std::string relativePath);
    [[nodiscard]] std::vector<std::string> TakeTemporaryLeftovers();

    void SetStatusPrefix(std::string prefix);
    [[nodiscard]] std::string StatusPrefix() const;

    // The clock's text as of now: "%02d:%02d:%02d", hours counting 00 to 23 and round again.
    [[nodiscard]] std::string ElapsedText() const;
    void RequestStop() { StopFlag.store(true); }
    [[nodiscard]] bool Stopped() const { return StopFlag.load(std::memory_order_relaxed); }

private:
    mutable std::mutex prefixMutex_;
    std::string statusPrefix_;
    std::optional<std::string> refusal_;
    std::vector<std::string> leftovers_;
};

[[nodiscard]] std::string ElapsedText(std::int64_t startSeconds, std::int64_t nowSeconds);

}  // namespace vantro::engine
