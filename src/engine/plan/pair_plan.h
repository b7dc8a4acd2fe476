#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/folder_catalogue.h"
#include "engine/layer_names.h"
#include "engine/plan/attribute_update.h"
#include "engine/plan/copy_reasons.h"
#include "engine/plan/hard_link_plan.h"
#include "engine/plan/row_notes.h"
#include "engine/run_state.h"
#include "engine/scan/scan_report.h"

namespace vantro::engine::plan {

// What the comparison made of one folder pair beyond the catalogues' marks. It lives beside the two
// catalogues, with whoever owns them, so an Execute or a check again later still finds it. Marks may
// change after it was made (a re-sort, a hand-made mark, a content file, a rescan): reasons and notes
// are kept by path, and a row takes one only where its path matches.
struct PairPlan {
    // The catalogues' revisions the plan was made for.
    std::uint64_t SourceRevision = 0;
    std::uint64_t DestinationRevision = 0;
    // Why each marked source row was marked.
    CopyReasons Reasons;
    // Names differing only in letter case and entries of another kind in the way, for the copy phase.
    RowNotes Notes;
    // Rows left unmarked because they could not be judged safely, and plans a guard refused: the end
    // of the run counts them with the failures. They add up over the pairs of a run, and the start of
    // a run that compares clears them; an Execute reports what its plan held back.
    int HeldBackCopies = 0;
    int HeldBackDeletions = 0;
    // From the scan the plan was made after; a comparison without a scan keeps them.
    TimeEvidence SourceTimes;
    TimeEvidence DestinationTimes;
    std::uint64_t SourceFilesLeftOut = 0;         // for the guard of an empty source
    std::vector<std::string> TemporaryLeftovers;  // taken by the first execution
    // Source folders gone during the scan (ScanReport's): kept for every comparison of its catalogues.
    std::vector<std::string> VanishedSourceFolders;
    std::optional<std::string> Refusal;  // the trees meet: nothing may change
    // Entries equal in content whose attributes differ, in catalogue order.
    std::vector<AttributeUpdate> AttributeUpdates;
    // The source's names of one file mirrored as one file (the scan's linked names kept for a check
    // again).
    HardLinkPlan HardLinks;

    // Whether the catalogues are still those the plan was made for.
    [[nodiscard]] bool MadeFor(const FolderCatalogue& source, const FolderCatalogue& destination) const {
        return source.Revision() == SourceRevision && destination.Revision() == DestinationRevision;
    }
    // A new run that compares counts what it holds back afresh.
    void ClearHeldBack() {
        HeldBackCopies = 0;
        HeldBackDeletions = 0;
    }
    // What a scan hands on; what the comparison itself finds is written by it.
    void TakeFromScan(ScanReport report) {
        SourceTimes = report.SourceTimes;
        DestinationTimes = report.DestinationTimes;
        SourceFilesLeftOut = report.SourceFilesLeftOut;
        TemporaryLeftovers = std::move(report.TemporaryLeftovers);
        VanishedSourceFolders = std::move(report.VanishedSourceFolders);
        Refusal = std::move(report.Refusal);
        HardLinks.SourceLinked = std::move(report.SourceLinked);
        HardLinks.DestinationLinked = std::move(report.DestinationLinked);
    }
};

// What the end of a sync reports as not copied and not deleted: the run's counts and the plan's.
[[nodiscard]] inline int NotCopiedInAll(const RunState& state, const PairPlan& plan) {
    return state.NotCopiedCount.load() + plan.HeldBackCopies;
}
[[nodiscard]] inline int NotDeletedInAll(const RunState& state, const PairPlan& plan) {
    return state.NotDeletedCount.load() + plan.HeldBackDeletions;
}

}  // namespace vantro::engine::plan
