#include "engine/comparison_planner.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <memory>
#include <thread>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/worker_pool.h"
#include "engine/batch_entry_lookup.h"
#include "engine/file_digest.h"
#include "engine/relative_path.h"
#include "engine/row_comparison.h"
#include "sync/file_operations.h"

namespace vantro {

namespace {

constexpr std::string_view kCheckHeader = "\r\nResult of folder check\r\n------------------------------------------";
constexpr std::string_view kAddHeading = "\r\nThe following files have to be updated/added in slave:\r\n";
constexpr std::string_view kDeleteHeading = "\r\nThe following files have to be deleted from slave:\r\n";

// The options the planner reads; the controls behind them are locked for the whole run.
struct PlannerOptions {
    bool AddMaster;
    bool CheckSize;
    bool CheckDate;
    int DateMode;
    int DateOffsetMinutes;
    bool CheckContent;
    int CompareMethod;
    bool RemoveSlave;

    explicit PlannerOptions(const SyncSettings& settings)
        : AddMaster(settings.AddMaster),
          CheckSize(settings.CheckSize),
          // A date mode without a selection never fires, so there is nothing to look at.
          CheckDate(settings.CheckDate && settings.DateMode >= 0 && settings.DateMode <= 12),
          DateMode(settings.DateMode),
          DateOffsetMinutes(DateModeOffsetMinutes(settings.DateMode)),
          CheckContent(settings.CheckContent && settings.CompareMethod >= 0 && settings.CompareMethod <= 2),
          CompareMethod(settings.CompareMethod),
          RemoveSlave(settings.RemoveSlave) {}
};

// One look answers existence, size and date for a row's entry on one side. A folder row's path
// ends with "/", which would make lstat follow a link to a folder; the row means a real folder, so
// the link itself is looked at. The root's own row (empty path) is the root as the user named it.
std::string_view LookupPath(const FileEntry& row) {
    std::string_view relative = row.RelativePath;
    if (row.IsFolder() && relative.ends_with('/')) relative.remove_suffix(1);
    return relative;
}

[[nodiscard]] bool EntryExistsForRow(const FileEntry& row, const EntryInfo& info) {
    if (row.IsFolder()) return info.Kind == EntryKind::Folder;
    return info.Kind != EntryKind::Missing && info.Kind != EntryKind::Folder;
}

// Roots come with their trailing "/"; one without it would glue names to the folder's own name.
std::string AsRoot(const std::string& root) {
    return root.empty() || root.back() == '/' ? root : root + "/";
}

// Rows are read and their entries looked at a batch at a time; judging stays row by row, in order.
constexpr std::size_t kBatchRows = 4096;

// Content digests of a batch are read on a few threads at once; judging still waits for each row's
// answer in order.
constexpr std::size_t kMostDigestThreads = 4;
struct DigestThread {};

std::size_t DigestThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<std::size_t>(kMostDigestThreads, cores == 0 ? 1 : cores);
}

using LookupPaths = std::vector<std::optional<std::string_view>>;
using LookupAnswers = std::vector<std::optional<Result<EntryInfo>>>;

class Planner {
public:
    Planner(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot)
        : job_(job),
          options_(job.Settings),
          sourceRoot_(AsRoot(sourceRoot)),
          destinationRoot_(AsRoot(destinationRoot)),
          sourceLookup_(sourceRoot_),
          destinationLookup_(destinationRoot_) {}

    void Run() {
        job_.Host.LockControls();
        WriteActivity(kCheckHeader);
        WriteActivity(kAddHeading);
        CheckSourceRows();
        WriteActivity(kDeleteHeading);
        CheckDestinationRows();
        const std::string_view key = job_.State.Stopped() ? "FrmMain.m_acMAnalyzeStopped" : "FrmMain.m_acMAnalyzeDone";
        job_.Host.SetStatus(FormatText(job_.Texts, key, job_.State.ElapsedText()));
    }

private:
    void CheckSourceRows() {
        const std::string prefix = BeginPass("FrmMain.m_acMCheckingMaster", job_.Source.Count());
        int addCount = 0;
        std::size_t i = 0;
        while (ReadBatch(job_.Source, i)) {
            LookUpSourceBatch();
            StartContentTests();
            for (std::size_t k = 0; k < batch_.size(); ++k, ++i) {
                if (i >= job_.Source.Count()) return;
                const FileEntry& row = batch_[k];
                ShowRow(prefix, row, i);
                if (job_.State.Stopped()) return;
                job_.Source.SetMarked(i, false);
                if (!confined_[k]) {
                    WriteError(fmt::format("Not compared, the path leaves the folder: {}", row.RelativePath));
                    continue;
                }
                const Result<EntryInfo>& destination = *firstAnswers_[k];
                if (!destination.Ok()) {
                    // Copying over something we cannot see could destroy it: leave the row alone.
                    WriteError(fmt::format("Not marked for copying, the destination cannot be examined: {}",
                                           destination.Error().Message()));
                    continue;
                }
                if (!SourceRowNeedsCopy(k)) continue;
                job_.Source.SetMarked(i, true);
                ++addCount;
                WriteActivity(row.RelativePath);
                job_.Host.SetCounter(CaptionSide::Source, fmt::format("= +{} =", addCount));
            }
        }
    }

    void CheckDestinationRows() {
        const std::string prefix = BeginPass("FrmMain.m_acMCheckingSlave", job_.Destination.Count());
        int deleteCount = 0;
        std::size_t j = 0;
        while (ReadBatch(job_.Destination, j)) {
            sourceLookup_.LookAll(paths_, firstAnswers_);
            for (std::size_t k = 0; k < batch_.size(); ++k, ++j) {
                if (j >= job_.Destination.Count()) return;
                const FileEntry& row = batch_[k];
                ShowRow(prefix, row, j);
                job_.Destination.SetMarked(j, false);
                if (job_.State.Stopped()) return;
                if (!confined_[k]) {
                    WriteError(fmt::format("Not compared, the path leaves the folder: {}", row.RelativePath));
                    continue;
                }
                const Result<EntryInfo>& source = *firstAnswers_[k];
                if (!source.Ok()) {
                    // Only a definite absence may cost the destination its copy.
                    WriteCannotExamineSource(source.Error());
                    continue;
                }
                if (EntryExistsForRow(row, source.Value()) || !options_.RemoveSlave) continue;
                if (!SourceConfirmsAbsence(row)) continue;
                job_.Destination.SetMarked(j, true);
                ++deleteCount;
                WriteActivity(row.RelativePath);
                job_.Host.SetCounter(CaptionSide::Destination, fmt::format("= -{} =", deleteCount));
            }
        }
    }

    // The rows from `first` on, up to a batch, with the lookup path of each confined one; a row whose
    // path climbs out of its root is never looked at. False when there are no more rows.
    bool ReadBatch(const FolderCatalogue& catalogue, std::size_t first) {
        batch_.clear();
        // After a stop only the row that notices it is looked at.
        const std::size_t rows = job_.State.Stopped() ? 1 : kBatchRows;
        const std::size_t end = std::min(catalogue.Count(), first + rows);
        for (std::size_t i = first; i < end; ++i) batch_.push_back(catalogue.GetRow(i));
        confined_.assign(batch_.size(), false);
        paths_.assign(batch_.size(), std::nullopt);
        for (std::size_t k = 0; k < batch_.size(); ++k) {
            confined_[k] = IsConfinedRelativePath(batch_[k].RelativePath);
            if (confined_[k]) paths_[k] = LookupPath(batch_[k]);
        }
        return !batch_.empty();
    }

    // The destination entry of every row, then the source entry of each row whose date test will
    // need it: a file row whose destination exists.
    void LookUpSourceBatch() {
        destinationLookup_.LookAll(paths_, firstAnswers_);
        secondPaths_.assign(batch_.size(), std::nullopt);
        if (options_.CheckDate) {
            for (std::size_t k = 0; k < batch_.size(); ++k) {
                const std::optional<Result<EntryInfo>>& destination = firstAnswers_[k];
                if (destination && destination->Ok() && !batch_[k].IsFolder() &&
                    EntryExistsForRow(batch_[k], destination->Value()))
                    secondPaths_[k] = paths_[k];
            }
        }
        sourceLookup_.LookAll(secondPaths_, secondAnswers_);
    }

    // Before a destination row is given up, the source is asked once more by its whole path: the
    // quick look may rest on a folder opened a moment ago. And everything is absent under a source
    // root that has gone (a drive unplugged mid-run), which is not the source's word that the file
    // should go.
    [[nodiscard]] bool SourceConfirmsAbsence(const FileEntry& row) {
        const Result<EntryInfo> root = LookAt(sourceRoot_);
        if (!root.Ok()) {
            WriteCannotExamineSource(root.Error());
            return false;
        }
        if (root->Kind != EntryKind::Folder) {
            WriteError(fmt::format("Not marked for deletion, the source folder is not there: {}", sourceRoot_));
            return false;
        }
        sourcePath_.assign(sourceRoot_);
        sourcePath_.append(row.RelativePath);
        if (row.IsFolder() && !row.RelativePath.empty() && sourcePath_.back() == '/') sourcePath_.pop_back();
        const Result<EntryInfo> again = LookAt(sourcePath_);
        if (!again.Ok()) {
            WriteCannotExamineSource(again.Error());
            return false;
        }
        return !EntryExistsForRow(row, again.Value());
    }

    void WriteCannotExamineSource(const OsError& error) {
        WriteError(fmt::format("Not marked for deletion, the source cannot be examined: {}", error.Message()));
    }

    // The size, date and content tests, in that order. Selecting is idempotent, so once one test has
    // fired the remaining ones cannot change the outcome and are not run.
    [[nodiscard]] bool SourceRowNeedsCopy(std::size_t k) {
        const FileEntry& row = batch_[k];
        const EntryInfo& destination = firstAnswers_[k]->Value();
        if (!EntryExistsForRow(row, destination)) return options_.AddMaster;
        // An existing folder has no size, date or content to differ in.
        if (row.IsFolder()) return false;
        if (!ReachesContentTest(k)) return QuickTestsFire(k);
        if (contentDiffers_[k]) return contentDiffers_[k]->get();
        return ContentDiffers(row.RelativePath);
    }

    // The size and date tests, in that order. Selecting is idempotent, so once one test has fired the
    // remaining ones cannot change the outcome and are not run.
    [[nodiscard]] bool QuickTestsFire(std::size_t k) const {
        const FileEntry& row = batch_[k];
        const EntryInfo& destination = firstAnswers_[k]->Value();
        if (options_.CheckSize && !SizeTextMatches(row.SizeText, destination.Size)) return true;
        return options_.CheckDate && secondAnswers_[k] && DateDiffers(destination, *secondAnswers_[k]);
    }

    // A row of an existing destination file that the size and date tests leave to its content.
    [[nodiscard]] bool ReachesContentTest(std::size_t k) const {
        const FileEntry& row = batch_[k];
        if (!options_.CheckContent || !confined_[k] || row.IsFolder()) return false;
        const std::optional<Result<EntryInfo>>& destination = firstAnswers_[k];
        if (!destination || !destination->Ok() || !EntryExistsForRow(row, destination->Value())) return false;
        return !QuickTestsFire(k);
    }

    // The destination is read first.
    [[nodiscard]] bool ContentDiffers(const std::string& relativePath) const {
        const std::string destinationDigest = FileDigest(destinationRoot_ + relativePath, options_.CompareMethod);
        return FileDigest(sourceRoot_ + relativePath, options_.CompareMethod) != destinationDigest;
    }

    // Hands every content test of the batch to the digest threads.
    void StartContentTests() {
        contentDiffers_.clear();
        contentDiffers_.resize(batch_.size());
        if (!options_.CheckContent) return;
        if (!digestThreads_ && DigestThreadCount() > 1) {
            digestThreads_ = std::make_unique<WorkerPool<DigestThread>>(
                DigestThreadCount(), [] { return std::make_unique<DigestThread>(); });
        }
        if (!digestThreads_ || digestThreads_->ThreadCount() < 2) return;
        for (std::size_t k = 0; k < batch_.size(); ++k) {
            if (!ReachesContentTest(k)) continue;
            contentDiffers_[k] = digestThreads_->Submit<bool>([this, path = batch_[k].RelativePath](DigestThread&) {
                // After Stop nothing more is read; the row is never judged.
                return !job_.State.Stopped() && ContentDiffers(path);
            });
        }
    }

    // The source date is the one on disk now, not the catalogue's text.
    [[nodiscard]] bool DateDiffers(const EntryInfo& destination, const Result<EntryInfo>& source) const {
        const bool sourceFound = source.Ok() && source->Kind != EntryKind::Missing;
        // The same second without an offset is the same text, whatever the time zone does.
        if (sourceFound && options_.DateOffsetMinutes == 0 &&
            source->ModificationTime.tv_sec == destination.ModificationTime.tv_sec)
            return false;
        const std::string destinationDate = FormatLocalDate(destination.ModificationTime.tv_sec, 0);
        if (destinationDate.empty()) return false;
        const std::string sourceDate =
            sourceFound ? FormatLocalDate(source->ModificationTime.tv_sec, options_.DateOffsetMinutes) : std::string();
        return DateTestFires(options_.DateMode, sourceDate, destinationDate);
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
    void WriteError(std::string_view text) { job_.Log.WriteLogEntry(text, LogTarget::Error); }

    JobContext& job_;
    const PlannerOptions options_;
    const std::string sourceRoot_;
    const std::string destinationRoot_;
    BatchEntryLookup sourceLookup_;
    BatchEntryLookup destinationLookup_;
    // The current batch: rows, whether each stays below its root, the paths looked at and the answers.
    std::vector<FileEntry> batch_;
    std::vector<bool> confined_;
    LookupPaths paths_;
    LookupPaths secondPaths_;
    LookupAnswers firstAnswers_;
    LookupAnswers secondAnswers_;
    // Reused per row so a long catalogue does not allocate paths over and over.
    std::string sourcePath_;
    std::string statusText_;
    std::vector<std::optional<std::future<bool>>> contentDiffers_;
    // Last member: its threads finish the queued digests before the state they read goes.
    std::unique_ptr<WorkerPool<DigestThread>> digestThreads_;
};

}  // namespace

void CheckFolders(JobContext& job, const std::string& sourceRoot, const std::string& destinationRoot) {
    Planner(job, sourceRoot, destinationRoot).Run();
}

}  // namespace vantro
