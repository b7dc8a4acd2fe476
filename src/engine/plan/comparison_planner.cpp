#include "engine/plan/comparison_planner.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/worker_pool.h"
#include "engine/digest/file_digest.h"
#include "engine/plan/attribute_keeping.h"
#include "engine/plan/attribute_rule.h"
#include "engine/plan/batch_entry_lookup.h"
#include "engine/plan/case_index.h"
#include "engine/plan/comparison_rules.h"
#include "engine/plan/date_tolerance.h"
#include "engine/plan/hard_link_plan.h"
#include "engine/plan/row_comparison.h"
#include "engine/plan/scanned_folders.h"
#include "engine/plan/side_time_keeping.h"
#include "engine/run_failure.h"
#include "engine/scan/exclude_patterns.h"
#include "engine/scan/folder_scan.h"
#include "fs/held_chain.h"
#include "fs/relative_path.h"

namespace vantro::engine::plan {

namespace {

constexpr std::string_view kCheckHeader = "\r\nResult of folder check\r\n------------------------------------------";
constexpr std::string_view kAddHeading = "\r\nThe following files have to be updated/added in slave:\r\n";
constexpr std::string_view kDeleteHeading = "\r\nThe following files have to be deleted from slave:\r\n";

// What a look at a row's entry would tell, from the row a scan made of it a moment ago.
[[nodiscard]] EntryInfo ScannedEntry(const RowNumbers& row) {
    EntryInfo info;
    info.Kind = row.Kind == RowKind::Folder ? EntryKind::Folder
                : row.Kind == RowKind::Link ? EntryKind::Link
                                            : EntryKind::File;
    info.Size = row.Size;
    info.ModificationTime = row.ModificationTime;
    return info;
}

// Whether the comparison follows the scan that made both catalogues, nothing changed in them since.
// Then a row of exactly an entry's path answers for the entry while the folders holding it on both
// sides read as they did when listed (ScannedFolders); an entry without such a row (left out by a
// filter, of another letter case, of another kind at that name, or a folder with entries) or in a
// folder changed since is looked at on disk, and so is every entry whose absence would cost the
// destination a file.
[[nodiscard]] bool FollowsItsScan(const JobContext& job, const std::optional<ScanReport>& scan) {
    return scan && scan->SourceRevision == job.Source.Revision() &&
           scan->DestinationRevision == job.Destination.Revision();
}

// Rows are read and their entries looked at a batch at a time; judging stays row by row, in order.
constexpr std::size_t kBatchRows = 4096;

// Content digests of a batch are read on one thread per core (a fast digest leaves the reads as the
// cost, and those scale with threads); judging still waits for each row's answer in order.
constexpr std::size_t kMostDigestThreads = 16;

// A digest thread's own open folders below both roots.
struct DigestThread {
    DigestThread(const BatchEntryLookup::Root& source, const BatchEntryLookup::Root& destination)
        : Source(source.Folder, source.Text), Destination(destination.Folder, destination.Text) {}
    RootEntryLookup Source;
    RootEntryLookup Destination;
};

using LookupPaths = BatchEntryLookup::Paths;
using LookupAnswers = BatchEntryLookup::Answers;

// The rows of one batch, the paths looked at and the answers as they come in.
struct Batch {
    std::size_t First = 0;  // catalogue index of Rows[0]
    std::vector<FileEntry> Rows;
    std::vector<bool> Confined;  // false for a row whose path climbs out of its root
    // The other side's rows of the row's path in any letter case, once looked for.
    std::vector<std::optional<CaseIndex::Match>> OtherSide;
    LookupPaths Paths;
    // Pass 1: the destination entry, then the source entry for the date test. Pass 2: the source
    // entry.
    LookupAnswers FirstAnswers;
    LookupAnswers SecondAnswers;
    // Pass 2: rows whose source entry pass 1 found present; they are not asked again.
    std::vector<bool> KnownPresent;
    BatchEntryLookup::Pending Lookups;
    std::vector<std::optional<std::future<ContentAnswer>>> ContentAnswers;
    // Pass 1: rows whose answers the catalogues gave, with the destination row's attributes.
    std::vector<bool> FromScan;
    std::vector<std::optional<EntryAttributes>> DestinationAttributes;

    [[nodiscard]] std::size_t End() const { return First + Rows.size(); }
};

// A source file row's entry that pass 1 found present, for pass 2 to reuse: the hash finds the row
// and the row's own path confirms it, so two paths never share an answer.
struct PresentSourceRow {
    std::uint32_t PathHash;
    std::uint32_t Row;
    bool operator<(const PresentSourceRow& other) const { return PathHash < other.PathHash; }
};

std::uint32_t PathHash(std::string_view path) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(path));
}

// Whether a pass goes on with its next batch.
enum class PassStep { Continue, End };

class Planner {
public:
    // The folder readings and the entries the scan said it did not take are the scan's, when the rows
    // answer for their entries.
    Planner(JobContext& job, const Roots& roots, PairPlan& plan, bool scanned, FolderReadings sourceFolders,
            FolderReadings destinationFolders, std::vector<std::string> sourceEntriesSaid)
        : job_(job),
          plan_(plan),
          sourceRoot_(roots.Source),
          destinationRoot_(roots.Destination),
          sourceHeld_{sourceRoot_, HeldRoot(job, sourceRoot_)},
          destinationHeld_{destinationRoot_, HeldRoot(job, destinationRoot_)},
          lookups_(destinationHeld_, sourceHeld_),
          confirmation_(sourceHeld_.Folder, sourceRoot_),
          sourceFolders_(std::move(sourceFolders), sourceHeld_.Folder, sourceRoot_),
          destinationFolders_(std::move(destinationFolders), destinationHeld_.Folder, destinationRoot_),
          ownDigests_(sourceHeld_, destinationHeld_),
          options_(ComparisonOptionsFor(job.Settings, ToleranceFor(job, plan, sourceHeld_, destinationHeld_))),
          attributeLooks_(sourceHeld_, destinationHeld_),
          attributeOptions_(AttributeOptionsFor(job.Settings, destinationHeld_)),
          vanishedSourceFolders_(plan.VanishedSourceFolders.begin(), plan.VanishedSourceFolders.end()),
          sourceEntriesSaid_(std::move(sourceEntriesSaid)),
          scanned_(scanned) {}

    void Run() {
        job_.Host.LockControls();
        BuildCaseIndexes();
        if (scanned_) ListChangedSourceFoldersAgain();
        WriteHeading(kCheckHeader);
        WriteHeading(kAddHeading);
        plan_.Notes.Clear();
        plan_.Reasons.Clear();
        plan_.AttributeUpdates.clear();
        NoteRootAttributes();
        reachedDestinationRows_.assign(job_.Destination.Count(), false);
        CheckSourceRows();
        SettleBatches();
        WriteHeading(kDeleteHeading);
        CheckDestinationRows();
        SettleBatches();
        const std::string_view key = job_.State.Stopped() ? "FrmMain.m_acMAnalyzeStopped" : "FrmMain.m_acMAnalyzeDone";
        std::string status = FormatText(job_.Texts, key, job_.State.ElapsedText());
        if (!job_.State.Stopped() && !plan_.AttributeUpdates.empty())
            status += " - " + FormatText(job_.Texts, "FrmMain.m_acMAttributesOnly",
                                         static_cast<int>(plan_.AttributeUpdates.size()));
        job_.Host.SetStatus(status);
        plan_.SourceRevision = job_.Source.Revision();
        plan_.DestinationRevision = job_.Destination.Revision();
    }

private:
    // The two indexes side by side: each is a pass over a whole catalogue.
    void BuildCaseIndexes() {
        std::future<void> destination;
        try {
            if (PoolThreadCount(2) > 1)
                destination = std::async(std::launch::async, [this] { destinationCase_.Build(job_.Destination); });
        } catch (const std::system_error&) {
            // No thread to be had: one after the other.
        }
        sourceCase_.Build(job_.Source);
        if (destination.valid()) {
            destination.get();
        } else {
            destinationCase_.Build(job_.Destination);
        }
    }

    // An entry made in, or renamed into, a source folder after the scan listed it has no row: each
    // source folder that reads otherwise now is listed again as the scan lists it, and what it holds
    // that no row does becomes a row, planned as any other. An unchanged tree is looked at once per
    // folder, as its rows' answers need anyway, and listed again nowhere.
    void ListChangedSourceFoldersAgain() {
        sourceFolders_.BeginBatch();
        scan::SourceFoldersAgain again;
        again.Folders = sourceFolders_.ChangedFolders();
        if (again.Folders.empty()) return;
        // What the scan said it did not take stays so: neither taken nor entered nor said again.
        std::shared_ptr<std::unordered_set<std::string>> listed = sourceFolders_.ListedPaths();
        const std::unordered_set<std::string> said(sourceEntriesSaid_.begin(), sourceEntriesSaid_.end());
        listed->insert(said.begin(), said.end());
        again.Listed = std::move(listed);
        again.Catalogued = [this, &said](std::string_view path) {
            return said.contains(std::string(path)) || sourceCase_.Find(job_.Source, path).Exact;
        };
        if (destinationHeld_.Folder) {
            const Result<EntryInfo> root = fs::LookAtFolder(*destinationHeld_.Folder, destinationRoot_);
            if (root) again.DestinationRoot = root->Identity;
        }
        const std::size_t rowsBefore = job_.Source.Count();
        ScanReport report;
        scan::ListSourceFoldersAgain(job_, Roots{sourceRoot_, destinationRoot_}, again, report);
        for (std::string& folder : report.VanishedSourceFolders) {
            vanishedSourceFolders_.insert(folder);
            plan_.VanishedSourceFolders.push_back(std::move(folder));
        }
        if (report.Refusal && !plan_.Refusal) plan_.Refusal = std::move(report.Refusal);
        // The index tells rows by their number: the new rows are in it once it is made again.
        if (job_.Source.Count() != rowsBefore) sourceCase_.Build(job_.Source);
    }

    void CheckSourceRows() {
        const std::string prefix = BeginPass("FrmMain.m_acMCheckingMaster", job_.Source.Count());
        presentSourceRows_.reserve(job_.Source.Count());
        WalkBatches(
            job_.Source, [this](Batch& batch) { StartSourceLookups(batch); },
            [this, &prefix](Batch& batch) {
                StartContentTests(batch);
                return JudgeSourceBatch(prefix, batch);
            });
    }

    void CheckDestinationRows() {
        const std::string prefix = BeginPass("FrmMain.m_acMCheckingSlave", job_.Destination.Count());
        std::sort(presentSourceRows_.begin(), presentSourceRows_.end());
        WalkBatches(
            job_.Destination, [this](Batch& batch) { StartDestinationLookups(batch); },
            [this, &prefix](Batch& batch) { return JudgeDestinationBatch(prefix, batch); });
    }

    // A batch at a time: the next batch is looked at while this one is judged.
    template <typename StartLookups, typename JudgeBatch>
    void WalkBatches(const FolderCatalogue& catalogue, StartLookups startLookups, JudgeBatch judgeBatch) {
        Batch* current = &batches_[0];
        Batch* next = &batches_[1];
        bool haveCurrent = ReadBatch(catalogue, 0, *current);
        if (haveCurrent) startLookups(*current);
        while (haveCurrent) {
            const bool haveNext = ReadBatch(catalogue, current->End(), *next);
            if (haveNext) startLookups(*next);
            if (judgeBatch(*current) == PassStep::End) return;
            std::swap(current, next);
            haveCurrent = haveNext;
        }
    }

    [[nodiscard]] PassStep JudgeSourceBatch(const std::string& prefix, Batch& batch) {
        for (std::size_t k = 0; k < batch.Rows.size(); ++k) {
            const std::size_t i = batch.First + k;
            if (i >= job_.Source.Count()) return PassStep::End;
            ShowRow(prefix, batch.Rows[k], i);
            batch.Lookups.WaitFor(k);
            if (job_.State.Stopped()) return PassStep::End;
            job_.Source.SetMarked(i, false);
            if (batch.Confined[k]) NoteFoldersAbove(batch.Rows[k]);
            const CopyReason reason = JudgeSourceRow(batch, k, i);
            if (reason != CopyReason::None) {
                MarkForCopy(batch.Rows[k], i, reason);
            } else {
                NoteAttributeUpdate(batch, k);
            }
        }
        return PassStep::Continue;
    }

    [[nodiscard]] PassStep JudgeDestinationBatch(const std::string& prefix, Batch& batch) {
        for (std::size_t k = 0; k < batch.Rows.size(); ++k) {
            const std::size_t j = batch.First + k;
            if (j >= job_.Destination.Count()) return PassStep::End;
            ShowRow(prefix, batch.Rows[k], j);
            job_.Destination.SetMarked(j, false);
            batch.Lookups.WaitFor(k);
            if (job_.State.Stopped()) return PassStep::End;
            if (DestinationRowGoes(batch, k, j)) MarkForDeletion(batch.Rows[k], j);
        }
        return PassStep::Continue;
    }

    // Why source row i is to be copied, or None; a row that cannot be judged safely is held back.
    [[nodiscard]] CopyReason JudgeSourceRow(Batch& batch, std::size_t k, std::size_t i) {
        const FileEntry& row = batch.Rows[k];
        if (options_.Exclude.ExcludesRow(row.RelativePath)) return CopyReason::None;
        if (!batch.Confined[k]) {
            WriteLeavesFolder(row);
            ++plan_.HeldBackCopies;
            return CopyReason::None;
        }
        const Result<EntryInfo>& destination = *batch.FirstAnswers[k];
        if (!destination.Ok()) {
            // Copying over something we cannot see could destroy it: leave the row alone.
            WriteError(FailureKind::DestinationUnexamined, CaptionSide::Destination, destination.Error());
            ++plan_.HeldBackCopies;
            return CopyReason::None;
        }
        RememberIfPresentInSource(batch, k, i);
        // A row marked to take its own spelling lacks an entry of exactly its name.
        return MarkedForLetterCase(batch, k, i) ? CopyReason::Missing : SourceRowCopyReason(batch, k);
    }

    // Whether destination row j is to be deleted; only a definite absence in the source may cost the
    // destination its copy. The rule asks for the looks it needs: before a row is given up the source
    // is asked once more by its whole path, as the quick look may rest on a folder opened a moment ago,
    // and its root is looked at, as everything is absent under a source root that has gone (a drive
    // unplugged mid-run), which is not the source's word that the file should go.
    [[nodiscard]] bool DestinationRowGoes(const Batch& batch, std::size_t k, std::size_t j) {
        const FileEntry& row = batch.Rows[k];
        DestinationRowFacts facts;
        facts.Confined = batch.Confined[k];
        facts.PresentInSource = batch.KnownPresent[k] || reachedDestinationRows_[j];
        if (batch.FirstAnswers[k]) facts.Source = &*batch.FirstAnswers[k];
        facts.SourceFolderVanished = AtOrBelowAnyFolder(row.RelativePath, vanishedSourceFolders_);
        const DeletionVerdict verdict = DestinationRowVerdict(row, facts, options_);
        if (verdict == DeletionVerdict::LookAtSourceRoot) return SourceConfirmsAbsence(row, facts);
        return ReportDeletionVerdict(verdict, row, facts);
    }

    // The looks the rule asks for before it gives a row up: the source root, then the entry again from
    // fresh folders.
    [[nodiscard]] bool SourceConfirmsAbsence(const FileEntry& row, DestinationRowFacts facts) {
        const Result<EntryInfo> root = confirmation_.Look("");
        facts.SourceRoot = &root;
        DeletionVerdict verdict = DestinationRowVerdict(row, facts, options_);
        std::optional<Result<EntryInfo>> again;
        if (verdict == DeletionVerdict::LookAgain) {
            confirmation_.Forget();
            facts.SourceAgain = &again.emplace(lookups_.LookRecovering(confirmation_, LookupPath(row)));
            verdict = DestinationRowVerdict(row, facts, options_);
        }
        return ReportDeletionVerdict(verdict, row, facts);
    }

    // Says why a row that was not given up stays, where that needs saying.
    bool ReportDeletionVerdict(DeletionVerdict verdict, const FileEntry& row, const DestinationRowFacts& facts) {
        switch (verdict) {
            case DeletionVerdict::Goes:
                return true;
            case DeletionVerdict::LeavesFolder:
                WriteLeavesFolder(row);
                if (options_.RemoveSlave) ++plan_.HeldBackDeletions;
                return false;
            case DeletionVerdict::SourceCannotBeExamined:
                WriteCannotExamineSource(FailedLook(facts));
                return false;
            case DeletionVerdict::SourceFolderGone:
                job_.Log.WriteFailure(
                    FailureAt(FailureKind::SourceRootGone, CaptionSide::Source, sourceRoot_, sourceRoot_));
                ++plan_.HeldBackDeletions;
                return false;
            default:
                return false;
        }
    }

    // The error of the latest look that failed.
    static const OsError& FailedLook(const DestinationRowFacts& facts) {
        for (const Result<EntryInfo>* look : {facts.SourceAgain, facts.SourceRoot}) {
            if (look && !look->Ok()) return look->Error();
        }
        return facts.Source->Error();
    }

    void MarkForCopy(const FileEntry& row, std::size_t i, CopyReason reason) {
        job_.Source.SetMarked(i, true);
        plan_.Reasons.Set(row.RelativePath, reason);
        ++copyCount_;
        WriteActivity(row.RelativePath);
        job_.Host.SetCounter(CaptionSide::Source, fmt::format("= +{} =", copyCount_));
    }

    void MarkForDeletion(const FileEntry& row, std::size_t j) {
        job_.Destination.SetMarked(j, true);
        ++deleteCount_;
        WriteActivity(row.RelativePath);
        job_.Host.SetCounter(CaptionSide::Destination, fmt::format("= -{} =", deleteCount_));
    }

    void WriteLeavesFolder(const FileEntry& row) {
        RunFailure failure;
        failure.What = FailureKind::LeavesFolder;
        failure.RelativePath = row.RelativePath;
        job_.Log.WriteFailure(failure);
    }

    // The rows from `first` on, up to a batch, with the lookup path of each confined one; a row whose
    // path climbs out of its root is never looked at. False when there are no more rows.
    bool ReadBatch(const FolderCatalogue& catalogue, std::size_t first, Batch& batch) const {
        batch.First = first;
        // After a stop only the row that notices it is looked at.
        const std::size_t rows = job_.State.Stopped() ? 1 : kBatchRows;
        catalogue.ReadRows(first, rows, batch.Rows);
        batch.Confined.assign(batch.Rows.size(), false);
        batch.OtherSide.assign(batch.Rows.size(), std::nullopt);
        batch.Paths.assign(batch.Rows.size(), std::nullopt);
        batch.KnownPresent.assign(batch.Rows.size(), false);
        batch.FromScan.assign(batch.Rows.size(), false);
        batch.DestinationAttributes.assign(batch.Rows.size(), std::nullopt);
        for (std::size_t k = 0; k < batch.Rows.size(); ++k) {
            batch.Confined[k] = IsConfinedRelativePath(batch.Rows[k].RelativePath);
            if (batch.Confined[k]) batch.Paths[k] = LookupPath(batch.Rows[k]);
        }
        return !batch.Rows.empty();
    }

    // The destination entry of every row and, right after it on the same thread, the source entry of
    // each row whose kind and date tests will need it: a file row whose destination exists.
    void StartSourceLookups(Batch& batch) {
        std::vector<ScannedRow> scannedRows;
        if (scanned_) {
            sourceFolders_.BeginBatch();
            destinationFolders_.BeginBatch();
            scannedRows = TakeScannedDestinations(batch);
        }
        BatchEntryLookup::FollowUp needsSourceEntry = [&batch](std::size_t k, const Result<EntryInfo>& destination) {
            return destination.Ok() && !batch.Rows[k].IsFolder() &&
                   EntryExistsForRow(batch.Rows[k], destination.Value());
        };
        batch.Lookups = lookups_.Start(BatchRoot::First, batch.Paths, batch.FirstAnswers, std::move(needsSourceEntry),
                                       &batch.SecondAnswers, [this] { return job_.State.Stopped(); });
        // The lookup threads answer only rows with a path, so these answers are the run thread's own.
        for (const ScannedRow& scanned : scannedRows) AnswerFromScan(batch, scanned);
    }

    // A source row of a batch and the destination's row of exactly its path.
    struct ScannedRow {
        std::size_t Index;
        RowNumbers Destination;
    };

    // The source rows whose destination entry the destination's catalogue answers, in folders that read
    // on both sides as they did when listed: their paths are not looked at. The match is kept for the
    // letter-case rule.
    [[nodiscard]] std::vector<ScannedRow> TakeScannedDestinations(Batch& batch) {
        std::vector<ScannedRow> scannedRows;
        for (std::size_t k = 0; k < batch.Rows.size(); ++k) {
            if (!batch.Paths[k] || batch.Rows[k].KeepsTexts) continue;
            const CaseIndex::Match& match = batch.OtherSide[k].emplace(
                FindScanned(destinationCase_, job_.Destination, destinationCursor_, batch.Rows[k].RelativePath));
            if (!match.Exact) continue;
            const std::optional<RowNumbers> destination = job_.Destination.Numbers(match.ExactRow);
            if (!destination || !FoldersAsListed(batch.Rows[k].RelativePath)) continue;
            batch.Paths[k].reset();
            scannedRows.push_back({k, *destination});
        }
        return scannedRows;
    }

    // Both sides' folders of the path, looked at only while the source's reads the same.
    [[nodiscard]] bool FoldersAsListed(std::string_view relativePath) {
        return sourceFolders_.AsListed(relativePath) && destinationFolders_.AsListed(relativePath);
    }

    // The destination entry from its row and, for a file row, the source entry from the row itself.
    static void AnswerFromScan(Batch& batch, const ScannedRow& scanned) {
        const FileEntry& row = batch.Rows[scanned.Index];
        batch.FirstAnswers[scanned.Index].emplace(ScannedEntry(scanned.Destination));
        batch.FromScan[scanned.Index] = true;
        batch.DestinationAttributes[scanned.Index] = scanned.Destination.Attributes;
        if (!row.IsFolder())
            batch.SecondAnswers[scanned.Index].emplace(
                ScannedEntry({row.Kind, row.Size, row.ModificationTime, std::nullopt}));
    }

    // On a destination that ignores letter case (FAT, exFAT, CIFS) a row's name finds the entry of a
    // destination row spelt otherwise. FUSE drivers may give the two spellings different inode numbers,
    // so the catalogues tell (see LetterCaseMarkFor).
    bool MarkedForLetterCase(const Batch& batch, std::size_t k, std::size_t row) {
        const std::string& path = batch.Rows[k].RelativePath;
        if (sourceCase_.MayHaveOtherSpelling(row)) {
            if (std::optional<RowNote> note = LaterSpellingNote(row, sourceCase_.Find(job_.Source, path)))
                plan_.Notes.Add(path, std::move(*note));
        }
        if (batch.FirstAnswers[k]->Value().Kind == EntryKind::Missing) return false;
        const CaseIndex::Match inDestination =
            batch.OtherSide[k] ? *batch.OtherSide[k] : destinationCase_.Find(job_.Destination, path);
        if (!OtherSpellingOnly(inDestination)) return false;
        const bool sourceHasSpelling = sourceCase_.Find(job_.Source, inDestination.OtherPath).Exact;
        LetterCaseMark mark = LetterCaseMarkFor(path, inDestination, sourceHasSpelling, respelledFolders_);
        if (mark.ReachedRow) {
            reachedDestinationRows_[*mark.ReachedRow] = true;
            MarkFolderRowsReached(inDestination.OtherPath);
        }
        if (mark.RespelledFolders) respelledFolders_.insert(std::move(*mark.RespelledFolders));
        if (mark.Note) plan_.Notes.Add(path, std::move(*mark.Note));
        return mark.Marked;
    }

    // A row whose copy replaces an entry of another kind, which may hold or be the way to other rows'
    // entries. A note of letter case says more and stays.
    void NoteOtherKind(const std::string& relativePath) const {
        if (!plan_.Notes.Find(relativePath)) plan_.Notes.Add(relativePath, {});
    }

    // The folder rows on the way to a destination entry that a source row reached by another spelling.
    void MarkFolderRowsReached(std::string_view destinationPath) {
        for (std::size_t slash = destinationPath.find('/'); slash != std::string_view::npos;
             slash = destinationPath.find('/', slash + 1)) {
            const CaseIndex::Match folder =
                destinationCase_.Find(job_.Destination, destinationPath.substr(0, slash + 1));
            if (folder.Exact) reachedDestinationRows_[folder.ExactRow] = true;
        }
    }

    // The source entry of every row that pass 1 has not just found present.
    void StartDestinationLookups(Batch& batch) {
        if (scanned_) sourceFolders_.BeginBatch();
        for (std::size_t k = 0; k < batch.Rows.size(); ++k) {
            if (!batch.Paths[k]) continue;
            const bool present = scanned_
                                     ? ScannedInSource(batch.Rows[k])
                                     : !batch.Rows[k].IsFolder() && KnownPresentInSource(batch.Rows[k].RelativePath);
            if (!present) continue;
            batch.KnownPresent[k] = true;
            batch.Paths[k].reset();
        }
        batch.Lookups = lookups_.Start(BatchRoot::Second, batch.Paths, batch.FirstAnswers, {}, nullptr,
                                       [this] { return job_.State.Stopped(); });
    }

    // Both batches' lookups are over before their buffers are used again or go.
    void SettleBatches() {
        for (Batch& batch : batches_) batch.Lookups.WaitAll();
    }

    // A source file row whose entry the date test's look found present, kept for pass 2.
    void RememberIfPresentInSource(const Batch& batch, std::size_t k, std::size_t row) {
        if (scanned_) return;  // pass 2 asks the source's catalogue
        const std::optional<Result<EntryInfo>>& source = batch.SecondAnswers[k];
        if (!source || !source->Ok() || !EntryExistsForRow(batch.Rows[k], source->Value())) return;
        presentSourceRows_.push_back({PathHash(batch.Rows[k].RelativePath), static_cast<std::uint32_t>(row)});
    }

    // Two scanned catalogues mostly list their common rows in the same order, so the row after the last
    // one found is tried before the index. A scan lists a path once, so that row is the only one; a row
    // found so carries no other spelling, which only matters where there is no exact row.
    [[nodiscard]] static CaseIndex::Match FindScanned(const CaseIndex& index, const FolderCatalogue& catalogue,
                                                      std::size_t& cursor, std::string_view path) {
        CaseIndex::Match match;
        if (catalogue.HasPath(cursor, path)) {
            match.Exact = true;
            match.ExactRow = cursor++;
            return match;
        }
        match = index.Find(catalogue, path);
        if (match.Exact) cursor = match.ExactRow + 1;
        return match;
    }

    // A source row of exactly the destination row's path, of a kind that is the row's entry, in a
    // folder that reads as it did when listed.
    [[nodiscard]] bool ScannedInSource(const FileEntry& row) {
        if (row.KeepsTexts) return false;
        const CaseIndex::Match match = FindScanned(sourceCase_, job_.Source, sourceCursor_, row.RelativePath);
        if (!match.Exact) return false;
        const std::optional<RowNumbers> source = job_.Source.Numbers(match.ExactRow);
        return source && EntryExistsForRow(row, ScannedEntry(*source)) && sourceFolders_.AsListed(row.RelativePath);
    }

    [[nodiscard]] bool KnownPresentInSource(const std::string& relativePath) const {
        const PresentSourceRow key{PathHash(relativePath), 0};
        const auto [begin, end] = std::equal_range(presentSourceRows_.begin(), presentSourceRows_.end(), key);
        for (auto candidate = begin; candidate != end; ++candidate) {
            if (job_.Source.GetText(candidate->Row, CatalogueColumn::RelativePath) == relativePath) return true;
        }
        return false;
    }

    // What the rule compares, and what the destination can keep of it, read once.
    static AttributeOptions AttributeOptionsFor(const SyncSettings& settings,
                                                const BatchEntryLookup::Root& destination) {
        AttributeOptions options;
        options.KeepAttributes = settings.KeepAttributes;
        options.KeepXattrs = settings.KeepXattrs;
        if ((options.KeepAttributes || options.KeepXattrs) && destination.Folder)
            options.Keeping = AttributeKeepingOf(*destination.Folder, destination.Text);
        return options;
    }

    [[nodiscard]] bool ComparesAttributes() const {
        return attributeOptions_.KeepAttributes || attributeOptions_.KeepXattrs;
    }

    [[nodiscard]] bool ReadsXattrs() const {
        return attributeOptions_.KeepXattrs && attributeOptions_.Keeping.FileSystem.Xattrs;
    }

    // A source row left unmarked whose entry is on both sides, of the row's kind, equal in content:
    // an attribute update where anything the destination can keep differs. Never a mark: the marks,
    // counters and report stay as the content tests left them.
    void NoteAttributeUpdate(const Batch& batch, std::size_t k) {
        const FileEntry& row = batch.Rows[k];
        if (!ComparesAttributes() || row.KeepsTexts || row.RelativePath.empty() || !batch.Confined[k] ||
            options_.Exclude.ExcludesRow(row.RelativePath))
            return;
        const std::optional<Result<EntryInfo>>& destination = batch.FirstAnswers[k];
        if (!destination || !destination->Ok() || !OfRowKind(row, destination->Value())) return;
        const std::optional<AttributeSide> from = SourceSide(batch, k);
        if (!from) return;
        const std::optional<AttributeSide> to = DestinationSide(batch, k);
        if (!to) return;
        const AttributeSet differs = AttributesDiffering(row.Kind, *from, *to, attributeOptions_);
        if (differs == 0) return;
        plan_.AttributeUpdates.push_back({row.RelativePath, row.Kind, differs, row.Size, from->ModificationTime,
                                          row.IsFolder() ? 0 : destination->Value().Size, to->ModificationTime});
    }

    [[nodiscard]] static bool OfRowKind(const FileEntry& row, const EntryInfo& info) {
        switch (row.Kind) {
            case RowKind::File:
                return info.Kind == EntryKind::File;
            case RowKind::Link:
                return info.Kind == EntryKind::Link;
            case RowKind::Folder:
                return info.Kind == EntryKind::Folder;
        }
        return false;
    }

    // The source entry from its row where the scan's answer stands, else as looked at now.
    [[nodiscard]] std::optional<AttributeSide> SourceSide(const Batch& batch, std::size_t k) {
        const FileEntry& row = batch.Rows[k];
        if (batch.FromScan[k] && row.Attributes) return AttributeSide{*row.Attributes, row.ModificationTime};
        const std::optional<Result<EntryInfo>>& answer = batch.SecondAnswers[k];
        if (!batch.FromScan[k] && !row.IsFolder() && answer) return SideOnDisk(attributeLooks_.Source, row, *answer);
        return SideOnDisk(attributeLooks_.Source, row, attributeLooks_.Source.Look(LookupPath(row)));
    }

    [[nodiscard]] std::optional<AttributeSide> DestinationSide(const Batch& batch, std::size_t k) {
        const FileEntry& row = batch.Rows[k];
        const Result<EntryInfo>& answer = *batch.FirstAnswers[k];
        if (batch.FromScan[k] && batch.DestinationAttributes[k])
            return AttributeSide{*batch.DestinationAttributes[k], answer.Value().ModificationTime};
        if (!batch.FromScan[k]) return SideOnDisk(attributeLooks_.Destination, row, answer);
        return SideOnDisk(attributeLooks_.Destination, row, attributeLooks_.Destination.Look(LookupPath(row)));
    }

    // An entry looked at on disk, with its extended attributes read through its held folder. One that
    // cannot be looked at is not compared: its copy, if due, is the content rules' business.
    [[nodiscard]] std::optional<AttributeSide> SideOnDisk(RootEntryLookup& root, const FileEntry& row,
                                                          const Result<EntryInfo>& looked) const {
        if (!looked || !OfRowKind(row, looked.Value())) return std::nullopt;
        AttributeSide side{EntryAttributes::Of(looked.Value()), looked->ModificationTime};
        if (!ReadsXattrs()) return side;
        const std::string_view path = LookupPath(row);
        const Result<const fs::FolderHandle*> parent = root.ParentOf(path);
        if (parent) (void)ReadXattrsInto(*parent.Value(), fs::LastNameOf(path), {}, side.Attributes);
        return side;
    }

    // The destination root is compared as a folder, first, with the relative path "".
    void NoteRootAttributes() {
        if (!ComparesAttributes() || !sourceHeld_.Folder || !destinationHeld_.Folder) return;
        const Result<EntryInfo> source = attributeLooks_.Source.Look("");
        const Result<EntryInfo> destination = attributeLooks_.Destination.Look("");
        if (!source || !destination || source->Kind != EntryKind::Folder || destination->Kind != EntryKind::Folder)
            return;
        AttributeSide from{EntryAttributes::Of(source.Value()), source->ModificationTime};
        AttributeSide to{EntryAttributes::Of(destination.Value()), destination->ModificationTime};
        if (ReadsXattrs()) {
            (void)ReadFolderXattrsInto(*sourceHeld_.Folder, {}, from.Attributes);
            (void)ReadFolderXattrsInto(*destinationHeld_.Folder, {}, to.Attributes);
        }
        const AttributeSet differs = AttributesDiffering(RowKind::Folder, from, to, attributeOptions_);
        if (differs != 0)
            plan_.AttributeUpdates.push_back(
                {"", RowKind::Folder, differs, 0, from.ModificationTime, 0, to.ModificationTime});
    }

    // Every folder on both sides that holds a source row (one whose path stays below the root) is
    // compared as a folder row is, once, outermost first, right before the first row inside it, so
    // the updates keep the paths' order. A folder row compares itself. A folder with no row below it
    // is no part of the mirror (without empty folders the deletions may prune it): not compared.
    void NoteFoldersAbove(const FileEntry& row) {
        if (!ComparesAttributes()) return;
        const std::string_view path = LookupPath(row);
        if (row.IsFolder()) comparedFolders_.emplace(path);
        const std::string_view folder = fs::FolderPartOf(path);
        if (folder.empty() || folder == lastRowFolder_) return;
        lastRowFolder_ = folder;
        for (std::size_t slash = folder.find('/'); slash != std::string_view::npos; slash = folder.find('/', slash + 1))
            NoteFolder(folder.substr(0, slash));
        NoteFolder(folder);
    }

    void NoteFolder(std::string_view folder) {
        if (std::optional<AttributeUpdate> update = FolderUpdate(folder))
            plan_.AttributeUpdates.push_back(std::move(*update));
    }

    // A folder present on both sides whose own attributes differ, named as a folder row ("a/b/"). The
    // root is compared first, on its own.
    [[nodiscard]] std::optional<AttributeUpdate> FolderUpdate(std::string_view folder) {
        if (folder.empty() || !comparedFolders_.emplace(folder).second) return std::nullopt;
        std::string path = std::string(folder) + "/";
        if (options_.Exclude.ExcludesRow(path)) return std::nullopt;
        // Nothing below a folder the destination lacks is there either.
        if (!absentDestination_.empty() && folder.starts_with(absentDestination_)) return std::nullopt;
        const std::optional<AttributeSide> from = FolderSide(sourceFolders_, attributeLooks_.Source, folder);
        if (!from) return std::nullopt;
        const std::optional<AttributeSide> to = DestinationFolderSide(folder);
        if (!to) return std::nullopt;
        const AttributeSet differs = AttributesDiffering(RowKind::Folder, *from, *to, attributeOptions_);
        if (differs == 0) return std::nullopt;
        return AttributeUpdate{std::move(path),     RowKind::Folder, differs, 0, from->ModificationTime, 0,
                               to->ModificationTime};
    }

    // The destination folder, where it is one. A folder its scan did not list, in a folder that reads
    // as listed, is not there (or is no folder the walk entered) and is not looked for.
    [[nodiscard]] std::optional<AttributeSide> DestinationFolderSide(std::string_view folder) {
        std::optional<AttributeSide> side;
        const bool unlisted = scanned_ && !destinationFolders_.Lists(folder);
        if (!unlisted || !destinationFolders_.AsListed(folder))
            side = FolderSide(destinationFolders_, attributeLooks_.Destination, folder);
        if (!side) absentDestination_ = std::string(folder) + "/";
        return side;
    }

    // A folder's own attributes: from its listing's reading while it reads the same, else looked at.
    [[nodiscard]] std::optional<AttributeSide> FolderSide(ScannedFolders& folders, RootEntryLookup& root,
                                                          std::string_view folder) const {
        if (scanned_) {
            if (const FolderReading* reading = folders.ReadingIfSame(folder))
                return AttributeSide{reading->Attributes, reading->ModificationTime};
        }
        const Result<EntryInfo> looked = root.Look(folder);
        if (!looked || looked->Kind != EntryKind::Folder) return std::nullopt;
        AttributeSide side{EntryAttributes::Of(looked.Value()), looked->ModificationTime};
        if (!ReadsXattrs()) return side;
        const Result<const fs::FolderHandle*> parent = root.ParentOf(folder);
        if (parent) (void)ReadXattrsInto(*parent.Value(), fs::LastNameOf(folder), {}, side.Attributes);
        return side;
    }

    // Each destination row so held back counts as one not deleted.
    void WriteCannotExamineSource(const OsError& error) {
        WriteError(FailureKind::SourceUnexamined, CaptionSide::Source, error);
        if (options_.RemoveSlave) ++plan_.HeldBackDeletions;
    }

    // The rule's verdict, with the content test read where it decides.
    [[nodiscard]] CopyReason SourceRowCopyReason(Batch& batch, std::size_t k) const {
        const FileEntry& row = batch.Rows[k];
        const CopyVerdict verdict =
            SourceRowCopyVerdict(row, batch.FirstAnswers[k]->Value(), batch.SecondAnswers[k], options_);
        if (verdict.OtherKind) NoteOtherKind(row.RelativePath);
        if (!verdict.ContentDecides) return verdict.Reason;
        const ContentAnswer answer =
            batch.ContentAnswers[k] ? batch.ContentAnswers[k]->get() : ContentOf(ownDigests_, row.RelativePath);
        return ContentTestReason(answer);
    }

    // The destination is read first.
    [[nodiscard]] ContentAnswer ContentOf(DigestThread& thread, const std::string& relativePath) const {
        const std::string destinationDigest = DigestBelow(thread.Destination, relativePath);
        return CompareDigests(DigestBelow(thread.Source, relativePath), destinationDigest);
    }

    [[nodiscard]] std::string DigestBelow(RootEntryLookup& root, std::string_view relativePath) const {
        const Result<const fs::FolderHandle*> parent = root.ParentOf(relativePath);
        if (!parent) return "";
        return EntryDigestAt(*parent.Value(), fs::LastNameOf(relativePath), options_.CompareMethod,
                             &job_.State.StopFlag);
    }

    // The run's root, opened once for all its steps; a root that cannot be opened is looked at by its
    // text, which then gives the reason.
    static std::shared_ptr<const fs::FolderHandle> HeldRoot(JobContext& job, const std::string& rootText) {
        Result<std::shared_ptr<const fs::FolderHandle>> held = job.State.Roots.Open(rootText);
        return held ? held.Value() : nullptr;
    }

    // Hands every content test of the batch to the digest threads; they need the batch's answers.
    void StartContentTests(Batch& batch) {
        batch.ContentAnswers.clear();
        batch.ContentAnswers.resize(batch.Rows.size());
        if (!options_.CheckContent) return;
        batch.Lookups.WaitAll();
        if (!digestThreads_ && PoolThreadCount(kMostDigestThreads) > 1) {
            digestThreads_ = std::make_unique<WorkerPool<DigestThread>>(PoolThreadCount(kMostDigestThreads), [this] {
                return std::make_unique<DigestThread>(sourceHeld_, destinationHeld_);
            });
        }
        if (!digestThreads_ || digestThreads_->ThreadCount() < 2) return;
        for (std::size_t k = 0; k < batch.Rows.size(); ++k) {
            // A chunk left unanswered after Stop is never judged either.
            if (!batch.FirstAnswers[k] || !ContentDecides(batch, k)) continue;
            batch.ContentAnswers[k] =
                digestThreads_->Submit<ContentAnswer>([this, path = batch.Rows[k].RelativePath](DigestThread& thread) {
                    // After Stop nothing more is read; the row is never judged.
                    return job_.State.Stopped() ? ContentAnswer::NotRead : ContentOf(thread, path);
                });
        }
    }

    // Whether the content test decides a row, asked before the row is judged; a kind the quick tests
    // find different is noted here already.
    [[nodiscard]] bool ContentDecides(const Batch& batch, std::size_t k) const {
        const FileEntry& row = batch.Rows[k];
        const std::optional<Result<EntryInfo>>& destination = batch.FirstAnswers[k];
        if (!batch.Confined[k] || !destination || !destination->Ok() || !EntryExistsForRow(row, destination->Value()))
            return false;
        const CopyVerdict verdict = SourceRowCopyVerdict(row, destination->Value(), batch.SecondAnswers[k], options_);
        if (verdict.OtherKind) NoteOtherKind(row.RelativePath);
        return verdict.ContentDecides;
    }

    // A FAT side keeps times to two seconds (and in local time); the user's choice overrides what the
    // mount table and the scanned times say. Only read, nothing is written to find it out.
    static DateTolerance ToleranceFor(JobContext& job, const PairPlan& plan, const BatchEntryLookup::Root& source,
                                      const BatchEntryLookup::Root& destination) {
        const int setting = job.Settings.DateToleranceSeconds;
        if (setting == 0 || !job.Settings.CheckDate) return ChooseDateTolerance(setting, false, false);
        const auto fat = [&job](CaptionSide side, const BatchEntryLookup::Root& root, const TimeEvidence& times) {
            return SideKeepsTwoSeconds(job, side, root.Text, root.Folder.get(), times);
        };
        return ChooseDateTolerance(setting, fat(CaptionSide::Source, source, plan.SourceTimes),
                                   fat(CaptionSide::Destination, destination, plan.DestinationTimes));
    }

    std::string BeginPass(std::string_view prefixKey, std::size_t rowCount) {
        std::string prefix = job_.Texts.Text(prefixKey);
        job_.State.SetStatusPrefix(prefix);
        job_.Host.SetProgressRange(rowCount);
        prefix += ": ";
        return prefix;
    }

    void ShowRow(const std::string& prefix, const FileEntry& row, std::size_t index) {
        statusText_.assign(prefix);
        statusText_.append(row.RelativePath);
        job_.Host.SetStatus(statusText_);
        job_.Host.SetProgressPosition(index);
    }

    void WriteActivity(std::string_view text) { job_.Log.WriteLogEntry(text, LogTarget::Activity); }
    void WriteHeading(std::string_view text) { job_.Log.WriteLogHeading(text, LogTarget::Activity); }
    // A look that failed, named by the path it failed at.
    void WriteError(FailureKind what, CaptionSide side, const OsError& error) {
        RunFailure failure =
            FailureAt(what, side, side == CaptionSide::Source ? sourceRoot_ : destinationRoot_, error.Path);
        failure.Error = error;
        job_.Log.WriteFailure(failure);
    }

    JobContext& job_;
    PairPlan& plan_;
    const std::string sourceRoot_;
    const std::string destinationRoot_;
    // The batch being judged and the one looked at meanwhile.
    std::array<Batch, 2> batches_;
    std::vector<PresentSourceRow> presentSourceRows_;
    CaseIndex sourceCase_;
    CaseIndex destinationCase_;
    // Destination rows a source row reached under another letter case: never deleted.
    std::vector<bool> reachedDestinationRows_;
    // Destination folders (in their destination spelling) whose renaming a marked row carries.
    std::set<std::string, std::less<>> respelledFolders_;
    std::string statusText_;
    // The rows marked so far in each pass, for the counters.
    int copyCount_ = 0;
    int deleteCount_ = 0;
    const BatchEntryLookup::Root sourceHeld_;
    const BatchEntryLookup::Root destinationHeld_;
    // After the batches: its threads finish the queued lookups before the buffers they fill go.
    BatchEntryLookup lookups_;
    // The last look before a deletion, from fresh folders.
    RootEntryLookup confirmation_;
    // Each side's folders as the scan listed them, looked at again before their rows answer.
    ScannedFolders sourceFolders_;
    ScannedFolders destinationFolders_;
    // Digests on the run thread when no digest thread could be had.
    mutable DigestThread ownDigests_;
    // The options the rules read, with the date tolerance of the two sides.
    const ComparisonOptions options_;
    // The attribute rule's looks on the run thread, and its options.
    DigestThread attributeLooks_;
    const AttributeOptions attributeOptions_;
    // Folders whose own attributes were compared ("" the root), by path without "/"; the folder of
    // the last source row; the last folder the destination lacks, with "/".
    std::unordered_set<std::string> comparedFolders_{""};
    std::string lastRowFolder_;
    std::string absentDestination_;
    // The scan's, and those a second listing found gone.
    std::set<std::string, std::less<>> vanishedSourceFolders_;
    std::vector<std::string> sourceEntriesSaid_;
    // Rows answer for their entries (see FollowsItsScan).
    const bool scanned_;
    // Where FindScanned tries first in each catalogue.
    std::size_t sourceCursor_ = 0;
    std::size_t destinationCursor_ = 0;
    // Last member: its threads finish the queued digests before the state they read goes.
    std::unique_ptr<WorkerPool<DigestThread>> digestThreads_;
};

}  // namespace

void CheckFolders(JobContext& job, const Roots& roots, std::optional<ScanReport> scan, PairPlan& plan) {
    const bool scanned = FollowsItsScan(job, scan);
    // Only this comparison reads the folders as listed: a later one looks at the entries themselves.
    FolderReadings sourceFolders;
    FolderReadings destinationFolders;
    std::vector<std::string> sourceEntriesSaid;
    if (scanned) {
        sourceFolders = std::move(scan->SourceFolders);
        destinationFolders = std::move(scan->DestinationFolders);
        sourceEntriesSaid = std::move(scan->SourceEntriesSaid);
    }
    // What the scan saw stays with the plan, for a check again or an execution later.
    if (scan) plan.TakeFromScan(std::move(*scan));
    Planner(job, roots, plan, scanned, std::move(sourceFolders), std::move(destinationFolders),
            std::move(sourceEntriesSaid))
        .Run();
    PlanHardLinks(job, roots, scanned, plan);
}

}  // namespace vantro::engine::plan
