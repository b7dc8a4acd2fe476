#include "engine/scan/folder_scan.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/page_memory.h"
#include "base/printable_text.h"
#include "engine/run_failure.h"
#include "engine/scan/folder_walker.h"
#include "engine/scan/mount_meeting.h"
#include "engine/scan/root_relation.h"
#include "fs/local_date.h"
#include "fs/temporary_name.h"

namespace vantro::engine::scan {

namespace {

struct SideTexts {
    std::string_view StatusKey;
    std::string_view LabelKey;
    std::string_view HeadingName;  // the report's own word for the side
    CaptionSide Side;
};

constexpr SideTexts kSourceTexts{"FrmMain.m_acMScanningMaster", "FrmMain.m_LBLMaster", "Master", CaptionSide::Source};
constexpr SideTexts kDestinationTexts{"FrmMain.m_acMScanningSlave", "FrmMain.m_LBLSlave", "Slave",
                                      CaptionSide::Destination};

enum class ScanHeader { Write, Skip };

// Files of one folder often share their second; the local-time conversion is the costly part.
class DateTexts {
public:
    [[nodiscard]] const std::string& Text(std::time_t seconds) {
        if (!valid_ || seconds != seconds_) {
            text_ = FormatLocalDate(seconds);
            seconds_ = seconds;
            valid_ = true;
        }
        return text_;
    }

private:
    bool valid_ = false;
    std::time_t seconds_ = 0;
    std::string text_;
};

// An empty filter box means no filter, as the run start makes it.
std::string FilterOrAll(const std::string& filter) {
    return filter.empty() ? std::string("*") : filter;
}

// What one walk step tells the scan: the folder the walk is in, whether it is empty, and the file
// delivered, if any, by its name in that folder. Texts live in the chunk's buffer; the steps ahead
// are what the read-ahead costs in memory, so they are kept small.
struct StepRecord {
    std::int64_t Size = 0;
    // A file's time as PackedTimeCount gives it; a wide time's bytes follow its name in the text.
    std::int64_t ModificationTime = 0;
    // Only ever compared with the step before, so its low half tells as well as the whole count.
    std::uint32_t FolderChanges = 0;
    std::uint32_t FolderOffset = 0;
    std::uint32_t FolderLength = 0;
    std::uint32_t NameOffset = 0;
    std::uint32_t NameLength = 0;  // 0: the step delivered no file
    RowKind Kind = RowKind::File;
    // A problem's step is the chunk's Problems[NameOffset]; a temporary copy's path is the name's text.
    WalkProblem Problem = WalkProblem::None;
    bool EvenWholeSecond = false;
    bool FolderEmpty = false;
};
// The second side's walk may be held whole while the first side is scanned.
static_assert(sizeof(StepRecord) <= 40);

// A file step's attributes in the chunk's text, before the digest.
constexpr std::size_t kStepAttributeBytes = 11;

// A chunk is filled on the walking thread and freed on the scan's: its buffers are whole pages, given
// back to the system when freed, so the rows that take their place can have that memory.
struct StepChunk {
    StepChunk() = default;
    // Room for steps steps and their texts, taken at once: each growth would be a system call.
    explicit StepChunk(std::size_t steps) {
        Text.reserve(steps * kTextBytesPerStep - 1);
        Steps.reserve(steps);
    }
    static constexpr std::size_t kTextBytesPerStep = 64;

    std::basic_string<char, std::char_traits<char>, PageAllocator<char>> Text;
    std::vector<StepRecord, PageAllocator<StepRecord>> Steps;
    std::vector<WalkStep> Problems;  // few: what could not be read, and entries no mirror holds
    // Files with more than one name, by the index of their step, in order: few, so kept aside.
    std::vector<std::pair<std::uint32_t, EntryIdentity>> Linked;

    [[nodiscard]] std::string_view TextAt(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(Text).substr(offset, length);
    }
    // After the file's name is appended.
    void PutTime(StepRecord& record, FileTime time) {
        record.ModificationTime = PackedTimeCount(time);
        if (record.ModificationTime != kWideTimeMark) return;
        char bytes[kWideTimeBytes];
        WriteWideTime(time, bytes);
        Text.append(bytes, sizeof bytes);
    }
    [[nodiscard]] FileTime TimeOf(const StepRecord& record) const {
        if (record.ModificationTime != kWideTimeMark) return FileTime::FromNanoseconds(record.ModificationTime);
        return ReadWideTime(Text.data() + record.NameOffset + record.NameLength);
    }
    // After the time: mode, owner, group, whether the extended attributes were read and are there,
    // and their digest only then.
    void PutAttributes(const EntryAttributes& attributes) {
        char bytes[kStepAttributeBytes + sizeof(std::uint64_t)];
        std::memcpy(bytes, &attributes.Mode, 2);
        std::memcpy(bytes + 2, &attributes.Owner, 4);
        std::memcpy(bytes + 6, &attributes.Group, 4);
        bytes[10] = static_cast<char>((attributes.XattrsRead ? 1 : 0) | (attributes.HasXattrs ? 2 : 0));
        std::memcpy(bytes + kStepAttributeBytes, &attributes.XattrDigest, sizeof(std::uint64_t));
        Text.append(bytes, attributes.HasXattrs ? sizeof bytes : kStepAttributeBytes);
    }
    [[nodiscard]] EntryAttributes AttributesOf(const StepRecord& record) const {
        const char* at = Text.data() + record.NameOffset + record.NameLength +
                         (record.ModificationTime == kWideTimeMark ? kWideTimeBytes : 0);
        EntryAttributes attributes;
        std::memcpy(&attributes.Mode, at, 2);
        std::memcpy(&attributes.Owner, at + 2, 4);
        std::memcpy(&attributes.Group, at + 6, 4);
        attributes.XattrsRead = (at[10] & 1) != 0;
        attributes.HasXattrs = (at[10] & 2) != 0;
        if (attributes.HasXattrs) std::memcpy(&attributes.XattrDigest, at + kStepAttributeBytes, sizeof(std::uint64_t));
        return attributes;
    }
    void Clear() {
        Text.clear();
        Steps.clear();
        Problems.clear();
        Linked.clear();
    }
    // Which file the step delivered, when it has more than one name.
    [[nodiscard]] const EntryIdentity* LinkedAt(const StepRecord& record) const {
        const auto index = static_cast<std::uint32_t>(&record - Steps.data());
        const auto found = std::lower_bound(Linked.begin(), Linked.end(), index,
                                            [](const auto& linked, std::uint32_t at) { return linked.first < at; });
        return found != Linked.end() && found->first == index ? &found->second : nullptr;
    }
};

[[nodiscard]] bool IsGone(int code) {
    return code == ENOENT || code == ENOTDIR || code == ELOOP;
}

// How far a walk may run ahead before the scan takes its first step.
enum class EarlyLead {
    Bounded,  // the side scanned first: its scan starts at once
    Long,     // the side scanned second: it walks while the first side is scanned
};

// Walks one side on a thread of its own, a bounded number of steps ahead of the scan, so listing and
// looking at files overlap with appending rows, logging and captions. The scan sees the steps in the
// walk's order; after Stop the walk ends at its current step, except that the first step is always
// taken.
class ReadAheadWalk {
public:
    ReadAheadWalk(const ScanFilter& filter, std::shared_ptr<FolderReaders> readers, const RunState& state,
                  EarlyLead lead)
        : state_(state),
          stepsPerChunk_(lead == EarlyLead::Long ? kStepsPerEarlyChunk : kStepsPerChunk),
          mostReady_(lead == EarlyLead::Long ? kMostEarlyChunks : kMostReadyChunks) {
        walker_.Configure(filter);
        walker_.UseReaders(std::move(readers), lead == EarlyLead::Long ? ReadPriority::Later : ReadPriority::Now);
        try {
            thread_ = std::thread([this] { Produce(); });
        } catch (const std::system_error&) {
            // No thread to be had: each step is taken when the scan asks for it.
        }
    }

    ~ReadAheadWalk() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    ReadAheadWalk(const ReadAheadWalk&) = delete;
    ReadAheadWalk& operator=(const ReadAheadWalk&) = delete;

    // The next step in walk order, or nullptr when the walk is over (the first call: when the root
    // cannot be listed). Valid until the next call.
    [[nodiscard]] const StepRecord* Next() {
        if (++position_ < current_.Steps.size()) return &current_.Steps[position_];
        position_ = 0;
        if (!thread_.joinable()) {
            current_.Clear();
            if (TakeStep(current_)) return &current_.Steps.front();
            ended_ = true;
            return nullptr;
        }
        if (ended_) return nullptr;
        std::unique_lock lock(mutex_);
        mostReady_ = kMostReadyChunks;
        // While the walk goes on its buffers go back to it; after, they are freed, for the rows taking
        // their place.
        if (!current_.Steps.empty() && !finished_) spare_.push_back(std::move(current_));
        consumerWaiting_ = ready_.empty() && !finished_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
        consumerWaiting_ = false;
        if (ready_.empty()) {
            current_.Clear();
            ended_ = true;
            return nullptr;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return &current_.Steps.front();
    }

    [[nodiscard]] const StepChunk& Chunk() const { return current_; }
    // Why the root could not be walked. Read only once Next() has said the walk is over, which the
    // walking thread says under the lock after its last step.
    [[nodiscard]] const std::optional<OsError>& RootError() const { return walker_.RootError(); }
    // The folders the walk entered: only once Ended, when the walking thread has written its last.
    [[nodiscard]] bool Ended() const { return ended_; }
    [[nodiscard]] const FolderIdentities& Identities() const { return walker_.Identities(); }
    // The files the filters left out, counted once Ended as the folders are; none before.
    [[nodiscard]] std::uint64_t FilesLeftOut() const { return ended_ ? walker_.FilesLeftOut() : 0; }
    // The folders' readings, also only once Ended; none from a walk cut short. A copy made on the
    // caller's thread: the walk's own goes with the walking thread's memory, which it would otherwise
    // keep from being given back.
    [[nodiscard]] FolderReadings Readings() const { return ended_ ? walker_.Readings() : FolderReadings{}; }

private:
    static constexpr std::size_t kStepsPerChunk = 512;
    static constexpr std::size_t kMostReadyChunks = 64;
    // The second side's walk takes as long as the first's, so it should not have to wait for it: it
    // may hold half a million steps, in larger chunks, since each of its chunks is freed on its own.
    static constexpr std::size_t kStepsPerEarlyChunk = 4096;
    static constexpr std::size_t kMostEarlyChunks = 128;

    // One walk step appended to chunk; false when the walk is over.
    bool TakeStep(StepChunk& chunk) {
        const bool more = started_ ? walker_.WalkNext(step_) : walker_.WalkFirst(step_);
        started_ = true;
        if (!more) return false;
        StepRecord record;
        record.FolderChanges = static_cast<std::uint32_t>(walker_.FolderChanges());
        record.FolderEmpty = walker_.IsCurrentFolderEmpty();
        if (!chunk.Steps.empty() && chunk.Steps.back().FolderChanges == record.FolderChanges) {
            record.FolderOffset = chunk.Steps.back().FolderOffset;
            record.FolderLength = chunk.Steps.back().FolderLength;
        } else {
            record.FolderOffset = static_cast<std::uint32_t>(chunk.Text.size());
            record.FolderLength = static_cast<std::uint32_t>(walker_.CurrentFolder().size());
            chunk.Text.append(walker_.CurrentFolder());
        }
        if (step_.Problem == WalkProblem::TemporaryCopy) {
            record.Problem = step_.Problem;
            record.Size = step_.Error.Code;  // EBUSY: a live run holds it
            record.NameOffset = static_cast<std::uint32_t>(chunk.Text.size());
            record.NameLength = static_cast<std::uint32_t>(step_.Error.Path.size());
            chunk.Text.append(step_.Error.Path);
        } else if (step_.Problem != WalkProblem::None) {
            record.Problem = step_.Problem;
            record.NameOffset = static_cast<std::uint32_t>(chunk.Problems.size());
            chunk.Problems.push_back(step_);
        } else if (!step_.Path.empty()) {
            // The walk builds a file's path as its folder and its name.
            const std::string_view name = std::string_view(step_.Path).substr(walker_.CurrentFolder().size());
            record.NameOffset = static_cast<std::uint32_t>(chunk.Text.size());
            record.NameLength = static_cast<std::uint32_t>(name.size());
            chunk.Text.append(name);
            record.Size = step_.Size;
            chunk.PutTime(record, step_.ModificationTime);
            chunk.PutAttributes(step_.Attributes);
            record.Kind = step_.Kind == EntryKind::Link ? RowKind::Link : RowKind::File;
            record.EvenWholeSecond = IsEvenWholeSecond(step_.ModificationTime);
            if (step_.LinkedAs)
                chunk.Linked.emplace_back(static_cast<std::uint32_t>(chunk.Steps.size()), *step_.LinkedAs);
        }
        chunk.Steps.push_back(record);
        return true;
    }

    void Produce() {
        StepChunk chunk(stepsPerChunk_);
        for (;;) {
            if (!TakeStep(chunk)) break;
            const bool folderChanged = chunk.Steps.size() < 2 || chunk.Steps[chunk.Steps.size() - 2].FolderChanges !=
                                                                     chunk.Steps.back().FolderChanges;
            // A waiting scan gets what there is at each change of folder; otherwise steps go in chunks.
            if (chunk.Steps.size() >= stepsPerChunk_ || (folderChanged && consumerWaiting_.load())) {
                if (!Hand(chunk)) return;
            }
            if (state_.Stopped()) break;
        }
        // The folders read ahead are let go at once, not when the scan ends.
        walker_.StopReadingAhead();
        std::lock_guard lock(mutex_);
        if (!chunk.Steps.empty()) ready_.push_back(std::move(chunk));
        finished_ = true;
        changed_.notify_all();
    }

    // Queues chunk for the scan and gives it a spare buffer back; false once the scan has gone.
    bool Hand(StepChunk& chunk) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return cancelled_ || ready_.size() < mostReady_; });
        if (cancelled_) return false;
        ready_.push_back(std::move(chunk));
        if (spare_.empty()) {
            chunk = StepChunk(stepsPerChunk_);
        } else {
            chunk = std::move(spare_.back());
            spare_.pop_back();
        }
        chunk.Clear();
        changed_.notify_all();
        return true;
    }

    const RunState& state_;
    const std::size_t stepsPerChunk_;
    FolderWalker walker_;  // used by the walking thread only, or by the scan when there is none
    WalkStep step_;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t mostReady_;  // chunks the walk may hold ready
    std::deque<StepChunk> ready_;
    std::vector<StepChunk> spare_;
    bool finished_ = false;
    bool cancelled_ = false;
    std::atomic<bool> consumerWaiting_{false};

    // The scan's side.
    StepChunk current_;
    std::size_t position_ = 0;
    bool ended_ = false;  // Next has said the walk is over

    std::thread thread_;  // last: starts once everything it uses is there
};

class SideScan {
public:
    SideScan(JobContext& job, const SideTexts& texts, const std::string& root, FolderCatalogue& catalogue,
             ScanReport& report)
        : job_(job), texts_(texts), root_(root), catalogue_(catalogue), report_(report) {}

    // The root as the run holds it, and the other side's root, which this walk must never meet.
    void UseRoots(std::shared_ptr<const fs::FolderHandle> root, std::optional<EntryIdentity> otherRoot) {
        rootFolder_ = std::move(root);
        otherRoot_ = otherRoot;
    }

    [[nodiscard]] ScanFilter Filter() const {
        ScanFilter filter;
        filter.Root = root_;
        filter.NameFilter = FilterOrAll(job_.Settings.Name);
        filter.ExtensionFilter = FilterOrAll(job_.Settings.Extension);
        filter.SkipHidden = job_.Settings.SkipHidden;
        filter.RootFolder = rootFolder_;
        filter.ForbiddenFolder = otherRoot_;
        filter.KeepFolderIdentities = true;
        filter.KeepFolderReadings = true;
        filter.ReadXattrs = job_.Settings.KeepXattrs;
        if (!job_.Settings.ExcludePatterns.empty())
            filter.Exclude = std::make_shared<const ExcludePatterns>(job_.Settings.ExcludePatterns);
        return filter;
    }

    // A root that could not be opened at all is said once, as a folder of the tree that cannot be read.
    void ReportRootError(const OsError& error) { ReportUnreadable(error); }

    void Run(ReadAheadWalk& walk, ScanHeader header) {
        // Changes only: the lists of both trees are left out; what cannot be scanned is still said.
        listed_ = !job_.Settings.LogChangesOnly;
        if (header == ScanHeader::Write && listed_)
            job_.Log.WriteLogHeading("\r\nResult of folder scan\r\n" + std::string(42, '-'), LogTarget::Activity);
        if (listed_) WriteSideHeading();
        TakeSteps(walk);
    }

    // A later walk of folders this side's scan listed: only the entries no row holds yet become rows,
    // under the side's heading, written before the first of them.
    void RunAgain(ReadAheadWalk& walk, const std::function<bool(std::string_view)>& catalogued) {
        listed_ = !job_.Settings.LogChangesOnly;
        catalogued_ = &catalogued;
        TakeSteps(walk);
        catalogued_ = nullptr;
    }

private:
    void WriteSideHeading() {
        job_.Log.WriteLogHeading(
            fmt::format("\r\n{} folder ({}) contains:\r\n", texts_.HeadingName, PrintableText(root_)),
            LogTarget::Activity);
        headingWritten_ = true;
    }

    void TakeSteps(ReadAheadWalk& walk) {
        const StepRecord* step = walk.Next();
        if (step == nullptr) {
            // A folder listed again that has gone since, or is no folder now, leaves its rows to be looked at one
            // by one; its parent, changed too, lists what it is now.
            if (walk.RootError() && !(catalogued_ != nullptr && IsGone(walk.RootError()->Code)))
                ReportRootError(*walk.RootError());
            return;
        }

        statusPrefix_ = job_.Texts.Text(texts_.StatusKey) + ": ";
        captionPrefix_ = job_.Texts.Text(texts_.LabelKey) + ": ";
        captionSuffix_ = " " + job_.Texts.Text("FrmMain.m_acMItems");
        const bool emptyFolders = job_.Settings.EmptyFolders;
        bool statusShown = false;
        std::uint32_t shownFolder = 0;
        do {
            const StepChunk& chunk = walk.Chunk();
            const std::string_view folder = chunk.TextAt(step->FolderOffset, step->FolderLength);
            // The status names the folder; it is sent again only when the folder changes.
            if (!statusShown || step->FolderChanges != shownFolder) {
                statusShown = true;
                shownFolder = step->FolderChanges;
                status_.assign(statusPrefix_).append(folder);
                job_.Host.SetStatus(status_);
            }
            if (emptyFolders && step->FolderEmpty && emptyFolders_.emplace(folder).second) AppendFolderRow(folder);
            if (step->Problem != WalkProblem::None) {
                TakeProblem(chunk, *step, folder);
            } else if (step->NameLength != 0) {
                const std::string_view name = chunk.TextAt(step->NameOffset, step->NameLength);
                path_.assign(folder).append(name);
                if (!OwnerOfTemporaryCopy(name) || KeepsTemporaryName(Relative(path_))) {
                    AppendFileRow(path_, *step, chunk.TimeOf(*step), chunk.AttributesOf(*step));
                    if (const EntryIdentity* linked = chunk.LinkedAt(*step))
                        Linked().push_back({std::string(Relative(path_)), *linked});
                }
            }
        } while ((step = walk.Next()) != nullptr && !job_.State.Stopped());
    }

public:
    // The file times this scan saw.
    [[nodiscard]] const TimeEvidence& Times() const { return times_; }

    // Where the source scan notes its files named like temporary copies, and the destination scan
    // finds them.
    void ShareTemporaryNames(std::unordered_set<std::string>* names) { temporaryNames_ = names; }

private:
    // Whether a later walk meets an entry that already has its row.
    [[nodiscard]] bool Catalogued(std::string_view relative) const {
        return catalogued_ != nullptr && (*catalogued_)(relative);
    }

    // A step that delivered no file of the tree.
    void TakeProblem(const StepChunk& chunk, const StepRecord& step, std::string_view folder) {
        const std::string_view path = step.Problem == WalkProblem::TemporaryCopy
                                          ? chunk.TextAt(step.NameOffset, step.NameLength)
                                          : std::string_view(chunk.Problems[step.NameOffset].Error.Path);
        if (step.Problem != WalkProblem::FolderNowAFile && step.Problem != WalkProblem::ForbiddenFolder) {
            // Said once: a later listing passes over what the scan said.
            if (Catalogued(RelativeEntry(path))) return;
            NoteSaid(path);
        }
        switch (step.Problem) {
            case WalkProblem::CannotRead:
                ReportUnreadable(chunk.Problems[step.NameOffset].Error);
                break;
            case WalkProblem::KindChanged:
                ReportKindChanged(chunk.Problems[step.NameOffset]);
                break;
            case WalkProblem::Vanished:
                ReportVanished(chunk.Problems[step.NameOffset].Error);
                break;
            case WalkProblem::FolderNowAFile:
                AppendNowAFile(chunk.Problems[step.NameOffset]);
                break;
            case WalkProblem::ForbiddenFolder:
                ReportForbidden(folder);
                break;
            case WalkProblem::SpecialEntry:
                // A FIFO, socket or device is never mirrored, but never passed over in silence either:
                // a warning, since nothing the tree can hold was left out.
                job_.Log.WriteFailure(Met(FailureKind::SpecialEntry, chunk.Problems[step.NameOffset]));
                break;
            case WalkProblem::TemporaryCopy:
                TakeTemporaryCopy(chunk.TextAt(step.NameOffset, step.NameLength), step.Size == EBUSY);
                break;
            case WalkProblem::None:
                break;
        }
    }

    // One that the walk did not list as a file: a destination's is a leftover the sync removes unless
    // a live run holds it; a source's that a live run holds is a copy not yet made, and said.
    void TakeTemporaryCopy(std::string_view path, bool held) {
        if (texts_.Side == CaptionSide::Destination) {
            report_.TemporaryLeftovers.emplace_back(Relative(path));
        } else if (held) {
            job_.Log.WriteFailure(FailureAt(FailureKind::CopyBeingWritten, texts_.Side, root_, path));
        }
    }

    // A file named like a temporary copy is the source's own file, and mirrored as any other: the
    // destination's of the same path is its copy; one the source lacks is a leftover of a killed run.
    [[nodiscard]] bool KeepsTemporaryName(std::string_view relative) {
        if (temporaryNames_ == nullptr) return true;
        if (texts_.Side == CaptionSide::Source) {
            temporaryNames_->emplace(relative);
            return true;
        }
        if (temporaryNames_->contains(std::string(relative))) return true;
        report_.TemporaryLeftovers.emplace_back(relative);
        return false;
    }

    [[nodiscard]] std::string_view Relative(std::string_view fullPath) const { return fullPath.substr(root_.size()); }
    // An entry's path below the root, without the trailing "/" a folder's may have; "" for the root.
    [[nodiscard]] std::string_view RelativeEntry(std::string_view fullPath) const {
        if (fullPath.size() <= root_.size()) return {};
        std::string_view relative = Relative(fullPath);
        if (relative.ends_with('/')) relative.remove_suffix(1);
        return relative;
    }

    void NoteSaid(std::string_view fullPath) {
        const std::string_view relative = RelativeEntry(fullPath);
        if (texts_.Side == CaptionSide::Source && !relative.empty()) report_.SourceEntriesSaid.emplace_back(relative);
    }

    [[nodiscard]] LinkedNames& Linked() {
        return texts_.Side == CaptionSide::Source ? report_.SourceLinked : report_.DestinationLinked;
    }

    // What the walk met at the path of step's error, on this side.
    [[nodiscard]] RunFailure Met(FailureKind what, const WalkStep& step) const {
        RunFailure failure = FailureAt(what, texts_.Side, root_, step.Error.Path);
        failure.Error = step.Error;
        failure.Listed = step.ListedKind;
        failure.Seen = step.Kind;
        failure.Special = step.Special;
        return failure;
    }

    // Nothing below what could not be read is known, so the run must neither copy over nor delete on
    // its account: it counts as one entry not copied (source) or not deleted (destination).
    void ReportUnreadable(const OsError& error) {
        RunFailure failure = FailureAt(FailureKind::NotScanned, texts_.Side, root_, error.Path);
        failure.Error = error;
        ReportNotScanned(failure);
    }

    // Not there is not unreadable: the walk saw all there is. A warning, and on the source side the
    // folder's place is kept in the destination.
    void ReportVanished(const OsError& error) {
        std::string_view path = error.Path;
        if (path.ends_with('/')) path.remove_suffix(1);
        RunFailure failure = FailureAt(FailureKind::Vanished, texts_.Side, root_, path);
        failure.Error = error;
        job_.Log.WriteFailure(failure);
        if (texts_.Side == CaptionSide::Source && path.size() > root_.size())
            report_.VanishedSourceFolders.push_back(std::string(Relative(path)) + '/');
    }

    // A folder of the listing that is a file now is listed as that file.
    void AppendNowAFile(const WalkStep& step) {
        StepRecord record;
        record.Kind = RowKind::File;
        record.Size = step.Size;
        record.EvenWholeSecond = IsEvenWholeSecond(step.ModificationTime);
        AppendFileRow(step.Error.Path, record, step.ModificationTime, step.Attributes);
    }

    void ReportKindChanged(const WalkStep& step) { ReportNotScanned(Met(FailureKind::ChangedWhileRead, step)); }

    void ReportNotScanned(const RunFailure& failure) {
        job_.Log.WriteFailure(failure);
        if (texts_.Side == CaptionSide::Source) {
            job_.State.NotCopiedCount.fetch_add(1);
        } else {
            job_.State.NotDeletedCount.fetch_add(1);
        }
    }

    void ReportForbidden(std::string_view folder) {
        const RunFailure refusal = FailureAt(FailureKind::OtherRoot, texts_.Side, root_, folder);
        job_.Log.WriteFailure(refusal);
        report_.RefuseChanges(FailureLine(refusal));
    }

    void AppendFolderRow(std::string_view folder) {
        const std::string_view relative = Relative(folder);
        if (Catalogued(relative)) return;
        catalogue_.AppendEntry(relative, RowKind::Folder, 0, {});
        WriteRowLine(relative, "0", kFolderDateText);
    }

    void AppendFileRow(std::string_view path, const StepRecord& step, FileTime time,
                       const EntryAttributes& attributes) {
        const std::string_view relative = Relative(path);
        if (Catalogued(relative)) return;
        times_.See(step.EvenWholeSecond);
        const fmt::format_int size(step.Size);
        // The log shows the texts the row gives.
        const std::string& date = dates_.Text(static_cast<std::time_t>(time.Seconds));
        const std::string_view sizeText(size.data(), size.size());
        const std::size_t count = catalogue_.AppendEntry(relative, step.Kind, step.Size, time, attributes) + 1;
        WriteRowLine(relative, sizeText, date);
        const fmt::format_int countText(count);
        caption_.assign(captionPrefix_).append(countText.data(), countText.size()).append(captionSuffix_);
        job_.Host.SetCaption(texts_.Side, caption_);
    }

    void WriteRowLine(std::string_view relative, std::string_view size, std::string_view date) {
        if (!listed_) return;
        if (!headingWritten_) WriteSideHeading();
        line_.assign(relative).append("\t").append(size).append("\t").append(date);
        job_.Log.WriteLogEntry(line_, LogTarget::Activity);
    }

    JobContext& job_;
    const SideTexts& texts_;
    std::shared_ptr<const fs::FolderHandle> rootFolder_;
    std::optional<EntryIdentity> otherRoot_;
    const std::string& root_;
    FolderCatalogue& catalogue_;
    ScanReport& report_;
    // Folder paths are bytes and Linux tells "A/" from "a/": membership is exact.
    std::unordered_set<std::string> emptyFolders_;
    DateTexts dates_;
    TimeEvidence times_;
    std::string statusPrefix_;
    std::string captionPrefix_;
    std::string captionSuffix_;
    std::string caption_;
    std::string status_;
    std::string path_;
    std::string line_;
    bool listed_ = true;
    bool headingWritten_ = false;
    std::unordered_set<std::string>* temporaryNames_ = nullptr;
    const std::function<bool(std::string_view)>* catalogued_ = nullptr;
};

// Whether the two walks met in a folder: one folder seen in both trees (a bind mount shows a
// folder in a second place, with the same device and inode), or a folder of one tree that holds the
// other root. Changes through such a folder would be made to the other tree, so none is made. The
// walks are over, so every folder each entered is known; only the first meeting is said.
void RefuseWhereTreesMeet(JobContext& job, const Roots& roots, const ReadAheadWalk& sourceWalk,
                          const ReadAheadWalk& destinationWalk, ScanReport& report) {
    const std::string& sourceRoot = roots.Source;
    const std::string& destinationRoot = roots.Destination;
    if (job.State.Stopped() || !sourceWalk.Ended() || !destinationWalk.Ended()) {
        report.RefuseChanges(
            "Refused: the scan was stopped before the two trees were checked for folders they share. Nothing was "
            "changed.");
        return;
    }
    const auto above = [&job](const std::string& root) {
        std::vector<EntryIdentity> chain = FoldersUpToTop(root, job.State.Roots);
        if (!chain.empty()) chain.erase(chain.begin());
        return chain;
    };
    const FolderIdentities& source = sourceWalk.Identities();
    const FolderIdentities& destination = destinationWalk.Identities();
    std::string reason;
    if (const std::optional<FolderMeeting> met = FirstMeeting(destination, source, above(sourceRoot))) {
        const std::string destinationFolder = destinationRoot + destination.RelativePathOf(met->Folder);
        reason = met->Other
                     ? MeetingRefusalText(MountMeeting::Kind::OneFolder,
                                          sourceRoot + source.RelativePathOf(*met->Other), destinationFolder)
                     : MeetingRefusalText(MountMeeting::Kind::DestinationHoldsSource, sourceRoot, destinationFolder);
    } else if (const std::optional<FolderMeeting> holds =
                   FirstMeeting(source, FolderIdentities{}, above(destinationRoot))) {
        reason = MeetingRefusalText(MountMeeting::Kind::SourceHoldsDestination,
                                    sourceRoot + source.RelativePathOf(holds->Folder), destinationRoot);
    } else {
        return;
    }
    job.Log.WriteFailure(RefusalOf(reason));
    report.RefuseChanges(std::move(reason));
}

}  // namespace

ScanReport ScanFolders(JobContext& job, const Roots& roots) {
    job.Host.LockControls();
    job.Source.Clear();
    job.Destination.Clear();
    ScanReport report;
    SideScan sourceScan(job, kSourceTexts, roots.Source, job.Source, report);
    SideScan destinationScan(job, kDestinationTexts, roots.Destination, job.Destination, report);
    // The pair's roots: opened here unless the run's checks opened them, and held for its other steps.
    auto source = job.State.Roots.Open(roots.Source);
    auto destination = job.State.Roots.Open(roots.Destination);
    const auto identity =
        [](const Result<std::shared_ptr<const fs::FolderHandle>>& root) -> std::optional<EntryIdentity> {
        if (!root) return std::nullopt;
        const Result<EntryInfo> info = fs::LookAtFolder(*root.Value(), {});
        return info ? std::optional<EntryIdentity>(info->Identity) : std::nullopt;
    };
    std::unordered_set<std::string> temporaryNames;
    sourceScan.ShareTemporaryNames(&temporaryNames);
    destinationScan.ShareTemporaryNames(&temporaryNames);
    if (source) sourceScan.UseRoots(source.Value(), identity(destination));
    if (destination) destinationScan.UseRoots(destination.Value(), identity(source));
    // Both sides are walked ahead at once, their folders read by one set of threads; their rows still
    // come side after side, in walk order.
    const std::shared_ptr<FolderReaders> readers = FolderReaders::ForThisMachine();
    ReadAheadWalk sourceWalk(sourceScan.Filter(), readers, job.State, EarlyLead::Bounded);
    ReadAheadWalk destinationWalk(destinationScan.Filter(), readers, job.State, EarlyLead::Long);
    sourceScan.Run(sourceWalk, ScanHeader::Write);
    // The destination is scanned even after a stop; its first step still runs.
    destinationScan.Run(destinationWalk, ScanHeader::Skip);
    RefuseWhereTreesMeet(job, roots, sourceWalk, destinationWalk, report);
    report.SourceTimes = sourceScan.Times();
    report.DestinationTimes = destinationScan.Times();
    report.SourceFilesLeftOut = sourceWalk.FilesLeftOut();
    report.SourceFolders = sourceWalk.Readings();
    report.DestinationFolders = destinationWalk.Readings();
    report.SourceRevision = job.Source.Revision();
    report.DestinationRevision = job.Destination.Revision();
    job.Host.SetStatus("");
    return report;
}

void ListSourceFoldersAgain(JobContext& job, const Roots& roots, const SourceFoldersAgain& again, ScanReport& report) {
    if (again.Folders.empty()) return;
    SideScan scan(job, kSourceTexts, roots.Source, job.Source, report);
    Result<std::shared_ptr<const fs::FolderHandle>> root = job.State.Roots.Open(roots.Source);
    if (!root) return;  // each row is looked at on disk, which says why
    scan.UseRoots(root.Value(), again.DestinationRoot);
    ScanFilter filter = scan.Filter();
    filter.KeepFolderIdentities = false;
    filter.KeepFolderReadings = false;
    filter.ListedFolders = again.Listed;
    const std::shared_ptr<FolderReaders> readers = FolderReaders::ForThisMachine();
    for (const std::string& folder : again.Folders) {
        if (job.State.Stopped()) break;
        filter.Start = folder.empty() ? folder : folder + '/';
        ReadAheadWalk walk(filter, readers, job.State, EarlyLead::Bounded);
        scan.RunAgain(walk, again.Catalogued);
    }
}

}  // namespace vantro::engine::scan
