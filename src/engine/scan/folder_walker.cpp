#include "engine/scan/folder_walker.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "engine/scan/entry_names.h"

namespace vantro::engine::scan {

namespace {

// The folder a walk begins in as its readings name it: without the trailing "/".
std::string_view FolderOfStart(std::string_view start) {
    if (start.ends_with('/')) start.remove_suffix(1);
    return start;
}

}  // namespace

FolderWalker::FolderWalker() : FolderWalker(ScanFilter{}) {}
FolderWalker::FolderWalker(ScanFilter filter) {
    Configure(std::move(filter));
}
FolderWalker::~FolderWalker() {
    // Reads already queued find theirs gone; none is begun from here on.
    if (window_) window_->Stopped.store(true);
}
FolderWalker::FolderWalker(FolderWalker&&) noexcept = default;
FolderWalker& FolderWalker::operator=(FolderWalker&&) noexcept = default;

void FolderWalker::Configure(ScanFilter filter) {
    StopReadingAhead();
    filter_ = std::move(filter);
    if (!filter_.Root.empty() && filter_.Root.back() != '/') filter_.Root.push_back('/');
    rules_ = std::make_shared<const ScanRules>(ScanRules{filter_, LowerScanFilter(filter_)});
    currentFolder_ = filter_.Root;
    depth_ = 0;
    walking_ = false;
}

void FolderWalker::UseReaders(std::shared_ptr<FolderReaders> readers, ReadPriority priority) {
    StopReadingAhead();
    readers_ = std::move(readers);
    priority_ = priority;
}

void FolderWalker::StopReadingAhead() {
    if (!window_) return;
    window_->Stopped.store(true);
    for (Level& level : levels_) level.Listed.Ahead.clear();
    // Reads under way on reader threads hold handles until they end.
    for (std::size_t running = window_->Running.load(); running != 0; running = window_->Running.load())
        window_->Running.wait(running);
    window_.reset();
}

void FolderWalker::ReadAhead() {
    // Topped up once half drained: a reader woken then finds a batch of folders, not a single one.
    if (!window_ || window_->Folders.load() > kMostFoldersAhead / 2) return;
    for (std::size_t depth = depth_ + 1; depth-- > 0 && window_->HasRoom();) {
        Level& level = levels_[depth];
        if (level.Abandoned) continue;
        const std::size_t pathLength = depth == depth_ ? currentFolder_.size() : levels_[depth + 1].ParentLength;
        FolderReader::ScheduleAhead(level.Listed, std::string_view(currentFolder_).substr(0, pathLength), window_);
    }
}

bool FolderWalker::TakeProblem(WalkStep& step) {
    if (problems_.empty()) return false;
    step = std::move(problems_.front());
    problems_.pop_front();
    return true;
}

// Frees handles when the process has none left: first those of the folders read ahead, then those
// of every level but the root and the one needed next (the parent being opened from, or the folder
// being listed). The levels let go are reached again by name when the walk climbs back to them.
void FolderWalker::FreeHandles(std::size_t keep) {
    StopReadingAhead();
    for (std::size_t level = 1; level <= depth_; ++level) {
        if (level != keep) levels_[level].Listed.Folder.reset();
    }
}

Result<fs::FolderHandle> FolderWalker::OpenLevel(std::size_t depth, std::string_view name, std::string_view shown) {
    // A parent that is not held makes the open fail (EBADF) as any folder that cannot be reached.
    static const fs::FolderHandle kNotHeld;
    const auto parent = [&]() -> const fs::FolderHandle& {
        const FolderListing& listed = levels_[depth - 1].Listed;
        return listed.Folder ? *listed.Folder : kNotHeld;
    };
    Result<fs::FolderHandle> opened = fs::OpenFolder(parent(), name, fs::FolderUse::Reach, shown);
    if (!opened && OutOfHandles(opened.Error().Code)) {
        FreeHandles(depth - 1);
        opened = fs::OpenFolder(parent(), name, fs::FolderUse::Reach, shown);
    }
    return opened;
}

std::string_view FolderWalker::EnteredName(std::size_t depth) const {
    const Level& parent = levels_[depth - 1];
    return parent.Listed.NameOf(parent.Listed.Entries[parent.Next - 1]);
}

bool FolderWalker::ReachAgain() {
    std::size_t held = depth_;
    while (held > 0 && !levels_[held].Listed.Held()) --held;
    for (std::size_t level = held + 1; level <= depth_; ++level) {
        const std::string shown =
            level == depth_ ? currentFolder_ : currentFolder_.substr(0, levels_[level + 1].ParentLength);
        Result<fs::FolderHandle> opened = OpenLevel(level, EnteredName(level), shown);
        Result<EntryInfo> info = opened ? fs::LookAtFolder(opened.Value(), shown) : Result<EntryInfo>(opened.Error());
        if (info && info->Identity != levels_[level].Listed.Identity) info = OsError{ESTALE, "openat", shown};
        if (!info) {
            // Moved or replaced while the walk was below it: what is left of it is not walked.
            problems_.push_back(ProblemStep(WalkProblem::CannotRead, info.Error()));
            for (std::size_t abandoned = level; abandoned <= depth_; ++abandoned) levels_[abandoned].Abandoned = true;
            return false;
        }
        levels_[level].Listed.Folder = std::make_shared<fs::FolderHandle>(std::move(opened.Value()));
    }
    return true;
}

bool FolderWalker::WalkFirst(WalkStep& step) {
    step = WalkStep{};
    StopReadingAhead();
    currentFolder_ = filter_.Root;
    depth_ = 0;
    problems_.clear();
    rootError_.reset();
    filesLeftOut_ = 0;
    currentFolder_.append(filter_.Start);
    ++folderChanges_;
    if (levels_.empty()) levels_.emplace_back();
    Level& root = levels_[0];
    FolderReader::Clear(root.Listed);
    root.ParentLength = 0;
    root.Next = 0;
    root.Abandoned = false;
    Result<fs::FolderHandle> opened = OpenStart();
    walking_ = opened.Ok();
    if (!walking_) {
        rootError_ = opened.Error();
        return false;
    }
    root.Listed.Folder = std::make_shared<fs::FolderHandle>(std::move(opened.Value()));
    identities_.Clear();
    readings_.Clear();
    root.IdentityIndex = FolderIdentities::kNoFolder;
    if (filter_.KeepFolderIdentities || filter_.KeepFolderReadings) {
        // Before the listing, as every folder's.
        const Result<EntryInfo> info = fs::LookAtFolder(*root.Listed.Folder, currentFolder_);
        if (filter_.KeepFolderIdentities)
            root.IdentityIndex =
                identities_.Add(info ? info->Identity : EntryIdentity{}, FolderIdentities::kNoFolder, {});
        if (filter_.KeepFolderReadings && info) {
            FolderReading reading = FolderReading::Of(info.Value());
            if (filter_.ReadXattrs) (void)ReadFolderXattrsInto(*root.Listed.Folder, {}, reading.Attributes);
            readings_.Add(FolderOfStart(filter_.Start), reading);
        }
    }
    // A walk of one folder has nothing to read ahead.
    if (!readers_ && filter_.Recurse) readers_ = FolderReaders::ForThisMachine();
    FolderReader reader(*rules_, currentFolder_, filter_.Start.empty() ? AtRoot::Yes : AtRoot::No, root.Listed,
                        problems_);
    ListHere(reader);
    // A root that cannot be listed delivers nothing, as one that cannot be opened.
    if (root.Listed.Entries.empty() && !problems_.empty() && problems_.front().Error.Path == currentFolder_) {
        rootError_ = problems_.front().Error;
        problems_.clear();
        walking_ = false;
        return false;
    }
    filesLeftOut_ += root.Listed.FilesLeftOut;
    if (readers_ && readers_->ThreadCount() > 0) {
        window_ = std::make_shared<ReadWindow>(rules_, readers_.get(), priority_);
        ReadAhead();
    }
    if (TakeProblem(step)) return true;
    if (root.Next < root.Listed.Entries.size()) HandleEntry(root.Listed.Entries[root.Next++], step);
    return true;
}

Result<fs::FolderHandle> FolderWalker::OpenStart() const {
    if (!filter_.RootFolder) return fs::OpenRoot(currentFolder_, fs::FolderUse::Reach);
    if (filter_.Start.empty()) return fs::Duplicate(*filter_.RootFolder, currentFolder_);
    // Each folder on the way from the held root, never through a link, as the walk enters folders.
    std::optional<fs::FolderHandle> parent;
    std::size_t begin = 0;
    for (std::size_t slash = filter_.Start.find('/'); slash != std::string::npos;
         slash = filter_.Start.find('/', begin)) {
        const std::string_view name = std::string_view(filter_.Start).substr(begin, slash - begin);
        Result<fs::FolderHandle> opened =
            fs::OpenFolder(parent ? *parent : *filter_.RootFolder, name, fs::FolderUse::Reach,
                           std::string_view(currentFolder_).substr(0, filter_.Root.size() + slash + 1));
        if (!opened) return opened.Error();
        parent.emplace(std::move(opened.Value()));
        begin = slash + 1;
    }
    return std::move(*parent);
}

void FolderWalker::ListHere(FolderReader& reader) {
    Status listed = reader.List();
    if (reader.MayTryAgain(listed)) {
        FreeHandles(depth_);
        listed = reader.List();
    }
    reader.Finish(listed, readers_.get());
}

bool FolderWalker::WalkNext(WalkStep& step) {
    step.Path.clear();
    step.Problem = WalkProblem::None;
    if (!walking_) return false;
    if (TakeProblem(step)) return true;
    Level& level = levels_[depth_];
    if (level.Next < level.Listed.Entries.size()) {
        HandleEntry(level.Listed.Entries[level.Next++], step);
        if (step.Path.empty()) static_cast<void>(TakeProblem(step));
        return true;
    }
    if (depth_ == 0) {
        walking_ = false;
        StopReadingAhead();
        return false;
    }
    LeaveFolder();
    return true;
}

void FolderWalker::HandleEntry(const ListingEntry& entry, WalkStep& step) {
    const std::string_view name = levels_[depth_].Listed.NameOf(entry);
    if (entry.IsFolder) {
        EnterFolder(name);
        return;
    }
    step.Path.assign(currentFolder_).append(name);
    step.Kind = entry.Kind;
    step.Size = entry.Size;
    step.ModificationTime = entry.ModificationTime;
    step.Attributes = entry.Attributes;
    step.LinkedAs = entry.Linked ? std::optional<EntryIdentity>(entry.Identity) : std::nullopt;
}

std::shared_ptr<FolderRead> FolderWalker::TakeReadAhead(FolderListing& parent) {
    const std::size_t position = parent.NextSubfolder++;
    if (position >= parent.Ahead.size() || !parent.Ahead[position]) return nullptr;
    std::shared_ptr<FolderRead> read = std::move(parent.Ahead[position]);
    ReadState queued = ReadState::Queued;
    // Not begun yet: reading it here is sooner than waiting for a reader thread.
    if (read->State.compare_exchange_strong(queued, ReadState::Running)) return nullptr;
    for (ReadState state = read->State.load(); state != ReadState::Done; state = read->State.load())
        read->State.wait(state);
    if (read->NoHandleLeft) {
        // Begun while the process had no handle to spare: read here, once the reads ahead let theirs go.
        read.reset();
        StopReadingAhead();
    }
    return read;
}

void FolderWalker::EnterFolder(std::string_view name) {
    std::shared_ptr<FolderRead> read = TakeReadAhead(levels_[depth_].Listed);
    // The name lives in the parent level's buffer, which may move when a level is added.
    enteredName_.assign(name);
    const std::size_t parentLength = currentFolder_.size();
    currentFolder_.append(enteredName_).push_back('/');
    ++depth_;
    ++folderChanges_;
    if (levels_.size() <= depth_) levels_.emplace_back();
    Level& level = levels_[depth_];
    level.ParentLength = parentLength;
    level.Next = 0;
    level.Abandoned = false;
    if (read) {
        std::swap(level.Listed, read->Listed);
        for (WalkStep& problem : read->Problems) problems_.push_back(std::move(problem));
        read.reset();
    } else {
        ReadEnteredFolder(level);
    }
    filesLeftOut_ += level.Listed.FilesLeftOut;
    level.IdentityIndex = FolderIdentities::kNoFolder;
    // A folder that could not be opened or checked has no identity, and nothing below it is walked.
    const std::uint32_t parentIndex = levels_[depth_ - 1].IdentityIndex;
    if (filter_.KeepFolderIdentities && level.Listed.Identity.Inode != 0 && parentIndex != FolderIdentities::kNoFolder)
        level.IdentityIndex = identities_.Add(level.Listed.Identity, parentIndex, enteredName_);
    if (filter_.KeepFolderReadings && level.Listed.Identity.Inode != 0) {
        const std::string_view relative = std::string_view(currentFolder_).substr(filter_.Root.size());
        readings_.Add(relative.substr(0, relative.size() - 1), level.Listed.Reading);
    }
    ReadAhead();
}

void FolderWalker::ReadEnteredFolder(Level& level) {
    FolderReader::Clear(level.Listed);
    FolderReader reader(*rules_, currentFolder_, AtRoot::No, level.Listed, problems_);
    const std::string_view shown = std::string_view(currentFolder_).substr(0, currentFolder_.size() - 1);
    Result<fs::FolderHandle> opened = OpenLevel(depth_, enteredName_, shown);
    if (!opened) {
        // A folder swapped for a link since the listing, or one we may not enter: said, and left at once.
        const FolderListing& parent = levels_[depth_ - 1].Listed;
        reader.AddOpenProblem(parent.Held() ? parent.Folder.get() : nullptr, enteredName_, opened.Error());
        return;
    }
    level.Listed.Folder = std::make_shared<fs::FolderHandle>(std::move(opened.Value()));
    if (!reader.Check()) return;
    ListHere(reader);
}

void FolderWalker::LeaveFolder() {
    Level& level = levels_[depth_];
    currentFolder_.resize(level.ParentLength);
    FolderReader::Clear(level.Listed);
    level.Next = 0;
    --depth_;
    ++folderChanges_;
    Level& back = levels_[depth_];
    // An abandoned level, or one that cannot be reached again, has the rest of its entries skipped.
    if (back.Abandoned || (!back.Listed.Held() && !ReachAgain())) {
        back.Next = back.Listed.Entries.size();
        back.Listed.Ahead.clear();
    }
    ReadAhead();
}

bool FolderWalker::IsCurrentFolderEmpty() const {
    return levels_.empty() || levels_[depth_].Listed.Empty;
}

bool FolderWalker::IsFolderEmpty(const std::string& folder, bool skipHidden) {
    const Result<fs::FolderHandle> opened = fs::OpenRoot(folder, fs::FolderUse::Reach);
    if (!opened) return true;
    bool empty = true;
    const Status listed = fs::ListFolder(
        opened.Value(),
        [&](const fs::ListedEntry& entry) {
            if (!empty) return;
            EntryKind kind = entry.Kind;
            if (kind == EntryKind::Missing) {
                const Result<EntryInfo> info =
                    fs::LookAt(opened.Value(), std::string_view(entry.Name, entry.NameLength), folder);
                if (!info || info->Kind == EntryKind::Missing) return;
                kind = info->Kind;
            }
            if (!CountsAsFolderContent(std::string_view(entry.Name, entry.NameLength), kind == EntryKind::Folder,
                                       skipHidden))
                return;
            empty = false;
        },
        folder);
    static_cast<void>(listed);
    return empty;
}

}  // namespace vantro::engine::scan
