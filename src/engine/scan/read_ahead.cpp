// The reading of one folder for a walk, and the threads that read folders ahead of it.
#include "engine/scan/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

#include "base/worker_pool.h"
#include "engine/layer_names.h"
#include "engine/scan/entry_names.h"
#include "fs/temporary_name.h"

namespace vantro::engine::scan {

namespace {

// Only a file with more than one name keeps its identity: the rest cost nothing more.
void NoteLinks(ListingEntry& entry, const EntryInfo& info) {
    entry.Linked = info.Kind == EntryKind::File && info.LinkCount > 1;
    if (entry.Linked) entry.Identity = info.Identity;
}

// Below this many files a folder's files are looked at on one thread alone.
constexpr std::size_t kFilesForStatThreads = 48;
constexpr std::size_t kFilesPerStatTask = 16;
// Reader threads, the walks' own not counted.
constexpr std::size_t kMostReaders = 8;
constexpr std::size_t kCoresLeftToWalks = 2;

// A folder of the listing that could not be opened as one: a link (ELOOP) or another kind (ENOTDIR)
// has taken its name since. What it is now, as near as a look tells; nothing when it is no such case.
std::optional<EntryInfo> NoLongerAFolder(const fs::FolderHandle& parent, std::string_view name, int openError) {
    if (openError != ELOOP && openError != ENOTDIR) return std::nullopt;
    EntryInfo seen;
    seen.Kind = openError == ELOOP ? EntryKind::Link : EntryKind::File;
    const Result<EntryInfo> looked = fs::LookAt(parent, name, {});
    // Changed once more since the open: the open's answer stands.
    if (looked && looked->Kind != EntryKind::Folder && looked->Kind != EntryKind::Missing) seen = looked.Value();
    return seen;
}

}  // namespace

bool OutOfHandles(int code) {
    return code == EMFILE || code == ENFILE;
}

WalkStep ProblemStep(WalkProblem problem, OsError error, SpecialKind special) {
    WalkStep step;
    step.Problem = problem;
    step.Error = std::move(error);
    step.Special = special;
    return step;
}

FolderReaders::FolderReaders(std::size_t threads) {
    if (threads > 0) pool_ = std::make_unique<WorkerPool<Thread>>(threads, [] { return std::make_unique<Thread>(); });
}

FolderReaders::~FolderReaders() = default;

std::size_t FolderReaders::ThreadCount() const {
    return pool_ ? pool_->ThreadCount() : 0;
}

bool FolderReaders::NothingQueued() const {
    return queued_.load() == 0;
}

// Each task posted to the pool runs whichever queued task comes first, so a later one of higher
// priority overtakes those already waiting.
void FolderReaders::Post(std::function<void()> task, ReadPriority priority) {
    if (!pool_) {
        task();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        (priority == ReadPriority::Now ? now_ : later_).push_back(std::move(task));
    }
    queued_.fetch_add(1);
    pool_->Post([this](Thread&) {
        const std::function<void()> next = TakeNext();
        queued_.fetch_sub(1);
        next();
    });
}

std::function<void()> FolderReaders::TakeNext() {
    const std::lock_guard lock(mutex_);
    std::deque<std::function<void()>>& queue = now_.empty() ? later_ : now_;
    std::function<void()> next = std::move(queue.front());
    queue.pop_front();
    return next;
}

std::shared_ptr<FolderReaders> FolderReaders::ForThisMachine() {
    // The scan's own thread and the two walks' take turns with readers on the same cores: readers
    // that took every core would hold up the steps being waited for.
    const std::size_t cores = PoolThreadCount(kMostReaders + kCoresLeftToWalks);
    if (cores < 2) return std::make_shared<FolderReaders>(0);
    return std::make_shared<FolderReaders>(cores > kCoresLeftToWalks ? cores - kCoresLeftToWalks : 1);
}

void FolderReader::Clear(FolderListing& listing) {
    listing.Folder.reset();
    listing.Identity = {};
    listing.Reading = {};
    listing.Names.clear();
    listing.Entries.clear();
    listing.Empty = true;
    listing.ReadXattrs = false;
    listing.FilesLeftOut = 0;
    listing.Subfolders.clear();
    listing.Ahead.clear();
    listing.NextSubfolder = 0;
}

void FolderReader::AddProblem(WalkProblem problem, OsError error, SpecialKind special) {
    Problems.push_back(ProblemStep(problem, std::move(error), special));
}

void FolderReader::AddKindChange(std::string_view name, EntryKind listed, const EntryInfo& seen) {
    WalkStep step =
        ProblemStep(WalkProblem::KindChanged, OsError{0, "lstat", std::string(Path).append(name)}, seen.Special);
    step.ListedKind = listed;
    step.Kind = seen.Kind;
    Problems.push_back(std::move(step));
}

void FolderReader::AddOpenProblem(const fs::FolderHandle* parent, std::string_view name, OsError error) {
    Out.Empty = false;
    // Gone since its parent was listed: the folder is not there, which is no failure of the walk.
    if (error.Code == ENOENT) {
        AddProblem(WalkProblem::Vanished, std::move(error));
        return;
    }
    if (error.Code == ENOTDIR && parent != nullptr && TakeAsFile(*parent, name)) return;
    const std::optional<EntryInfo> seen = parent != nullptr ? NoLongerAFolder(*parent, name, error.Code) : std::nullopt;
    if (!seen) {
        AddProblem(WalkProblem::CannotRead, std::move(error));
        return;
    }
    // Path is the subfolder's own, ending with "/": the step names the entry.
    WalkStep step =
        ProblemStep(WalkProblem::KindChanged,
                    OsError{error.Code, error.Operation, std::string(Path.substr(0, Path.size() - 1))}, seen->Special);
    step.ListedKind = EntryKind::Folder;
    step.Kind = seen->Kind;
    Problems.push_back(std::move(step));
}

bool FolderReader::TakeAsFile(const fs::FolderHandle& parent, std::string_view name) {
    const Result<EntryInfo> looked = fs::LookAt(parent, name, {});
    if (!looked || looked->Kind != EntryKind::File) return false;
    // Path is the folder's it was listed as, ending with "/"; the file has the name without it.
    const std::string_view path = Path.substr(0, Path.size() - 1);
    const ScanFilter& filter = WalkRules.Filter;
    // The file the filters would leave out is left out as any other.
    if (filter.Exclude && filter.Exclude->Excludes(path.substr(filter.Root.size()), false)) return true;
    if (!AcceptsName(name, WalkRules.Lowered, Scratch)) return true;
    WalkStep step = ProblemStep(WalkProblem::FolderNowAFile, OsError{0, "lstat", std::string(path)});
    step.Kind = EntryKind::File;
    step.Size = looked->Size;
    step.ModificationTime = looked->ModificationTime;
    step.Attributes = EntryAttributes::Of(looked.Value());
    if (filter.ReadXattrs) (void)ReadXattrsInto(parent, name, {}, step.Attributes, true);
    Problems.push_back(std::move(step));
    return true;
}

bool FolderReader::Check() {
    const Result<EntryInfo> info = fs::LookAtFolder(*Out.Folder, Path);
    if (!info) {
        AddProblem(WalkProblem::CannotRead, info.Error());
    } else {
        Out.Identity = info->Identity;
        Out.Reading = FolderReading::Of(info.Value());
        // The comparison mirrors a folder's own attributes from this reading.
        if (WalkRules.Filter.KeepFolderReadings && WalkRules.Filter.ReadXattrs)
            (void)ReadFolderXattrsInto(*Out.Folder, {}, Out.Reading.Attributes);
        const std::optional<EntryIdentity>& forbidden = WalkRules.Filter.ForbiddenFolder;
        if (!forbidden || info->Identity != *forbidden) return true;
        AddProblem(WalkProblem::ForbiddenFolder, OsError{EXDEV, "walk", std::string(Path)});
        // Said as the other root; never entered, so it is none of this walk's folders.
        Out.Identity = {};
    }
    Out.Empty = false;
    Out.Folder.reset();
    return false;
}

Status FolderReader::List() {
    Visited = 0;
    Out.ReadXattrs = WalkRules.Filter.ReadXattrs;
    return fs::ListFolder(
        *Out.Folder,
        [this](const fs::ListedEntry& listed) {
            ++Visited;
            Take(listed);
        },
        Path);
}

bool FolderReader::MayTryAgain(const Status& listed) const {
    return !listed && OutOfHandles(listed.Error().Code) && Visited == 0;
}

void FolderReader::Finish(const Status& listed, FolderReaders* helpers) {
    if (!listed) {
        // Nothing below a folder that could not be read is known; it is not empty either.
        Out.Empty = false;
        AddProblem(WalkProblem::CannotRead, listed.Error());
    }
    LookAtFiles(helpers);
    for (std::size_t index = 0; index < Out.Entries.size(); ++index) {
        if (Out.Entries[index].IsFolder) Out.Subfolders.push_back(static_cast<std::uint32_t>(index));
    }
}

void FolderReader::Perform(FolderRead& read, FolderReaders* helpers) {
    const std::string_view shown = std::string_view(read.Path).substr(0, read.Path.size() - 1);
    Result<fs::FolderHandle> opened = fs::OpenFolder(*read.Parent, read.Name, fs::FolderUse::Reach, shown);
    FolderReader reader(*read.Owner->WalkRules, read.Path, AtRoot::No, read.Listed, read.Problems);
    if (!opened) {
        if (OutOfHandles(opened.Error().Code)) {
            read.Parent.reset();
            read.NoHandleLeft = true;
            return;
        }
        // A folder swapped for a link since the listing, or one we may not enter: said, and left at once.
        reader.AddOpenProblem(read.Parent.get(), read.Name, opened.Error());
        read.Parent.reset();
        return;
    }
    read.Parent.reset();
    read.Listed.Folder = std::make_shared<fs::FolderHandle>(std::move(opened.Value()));
    if (!reader.Check()) return;
    const Status listed = reader.List();
    if (reader.MayTryAgain(listed)) {
        Clear(read.Listed);
        read.Problems.clear();
        read.NoHandleLeft = true;
        return;
    }
    reader.Finish(listed, helpers);
}

void FolderReader::Run(const std::weak_ptr<FolderRead>& weak, ReadWindow& window) {
    window.Running.fetch_add(1);
    {
        const std::shared_ptr<FolderRead> read = window.Stopped.load() ? std::shared_ptr<FolderRead>() : weak.lock();
        ReadState queued = ReadState::Queued;
        if (read && read->State.compare_exchange_strong(queued, ReadState::Running)) {
            Perform(*read, window.Readers);
            read->Counted = read->Listed.Entries.size();
            window.Entries.fetch_add(read->Counted);
            // Its subfolders come next in walk order, before the folders after it.
            ScheduleAhead(read->Listed, read->Path, read->Owner);
            read->State.store(ReadState::Done);
            read->State.notify_all();
        }
    }
    // Last, so a walk that saw no read running knows no task holds a handle of it.
    if (window.Running.fetch_sub(1) == 1) window.Running.notify_all();
}

void FolderReader::ScheduleAhead(FolderListing& listing, std::string_view path,
                                 const std::shared_ptr<ReadWindow>& window) {
    if (!listing.Held()) return;
    if (listing.Ahead.size() < listing.Subfolders.size()) listing.Ahead.resize(listing.Subfolders.size());
    for (std::size_t position = listing.NextSubfolder; position < listing.Subfolders.size() && window->HasRoom();
         ++position) {
        std::shared_ptr<FolderRead>& read = listing.Ahead[position];
        if (read) {
            if (read->State.load() == ReadState::Done) ScheduleAhead(read->Listed, read->Path, window);
            continue;
        }
        const std::string_view name = listing.NameOf(listing.Entries[listing.Subfolders[position]]);
        std::string subfolderPath;
        subfolderPath.reserve(path.size() + name.size() + 1);
        subfolderPath.append(path).append(name).push_back('/');
        read = std::make_shared<FolderRead>(window, listing.Folder, name, std::move(subfolderPath));
        window->Readers->Post([weak = std::weak_ptr<FolderRead>(read), owner = window] { Run(weak, *owner); },
                              window->Priority);
    }
}

namespace {
// What the look gave besides size and time, and the extended attributes where the walk reads them.
// One that cannot be read leaves them unread: the comparison then leaves them alone.
void TakeAttributes(const fs::FolderHandle& folder, std::string_view name, const EntryInfo& looked, bool readXattrs,
                    ListingEntry& entry) {
    entry.Attributes = EntryAttributes::Of(looked);
    if (readXattrs) (void)ReadXattrsInto(folder, name, {}, entry.Attributes, looked.Kind == EntryKind::File);
}
}  // namespace

bool FolderReader::IsExcluded(std::string_view name, bool isFolder) {
    ScratchPath.assign(Path.substr(WalkRules.Filter.Root.size())).append(name);
    return WalkRules.Filter.Exclude->Excludes(ScratchPath, isFolder);
}

bool FolderReader::IsListedFolder(std::string_view name) {
    if (!WalkRules.Filter.ListedFolders) return false;
    ScratchPath.assign(Path.substr(WalkRules.Filter.Root.size())).append(name);
    return WalkRules.Filter.ListedFolders->contains(ScratchPath);
}

bool FolderReader::AtMountTop() {
    if (!MountTop) {
        const Result<bool> top = fs::IsMountTop(*Out.Folder, Path);
        MountTop = top && top.Value();
    }
    return *MountTop;
}

bool FolderReader::LeftOut(std::string_view name, EntryKind kind) {
    const bool fileOrLink = kind == EntryKind::File || kind == EntryKind::Link;
    const bool excluded = WalkRules.Filter.Exclude && IsExcluded(name, kind == EntryKind::Folder);
    if (!excluded && (!fileOrLink || AcceptsName(name, WalkRules.Lowered, Scratch))) return false;
    if (fileOrLink) ++Out.FilesLeftOut;
    return true;
}

void FolderReader::Take(const fs::ListedEntry& listed) {
    const ScanFilter& filter = WalkRules.Filter;
    const std::string_view nameText(listed.Name, listed.NameLength);
    if (IsSystemOwnedRootName(nameText) && (IsRoot || AtMountTop())) return;
    const bool temporaryName = OwnerOfTemporaryCopy(nameText).has_value();
    if (temporaryName) Out.Empty = false;
    EntryInfo looked;
    const bool haveLook = listed.Kind == EntryKind::Missing;
    if (haveLook && !LookAtUntyped(nameText, looked)) return;
    const EntryKind kind = haveLook ? looked.Kind : listed.Kind;
    const SpecialKind special = haveLook ? looked.Special : listed.Special;
    if (temporaryName) {
        TakeTemporaryName(nameText, kind, haveLook ? &looked : nullptr);
        return;
    }
    const bool isFolder = kind == EntryKind::Folder;
    if (CountsAsFolderContent(nameText, isFolder, filter.SkipHidden)) Out.Empty = false;
    // Still content: a folder holding only excluded entries is not empty, so never removed.
    if (LeftOut(nameText, kind)) return;
    if (isFolder ? !filter.Recurse || IsListedFolder(nameText) : !TakesNonFolder(nameText, kind, special)) return;
    Append(nameText, kind, haveLook ? &looked : nullptr);
}

// A file or link that LeftOut let through is taken; a special entry never is, but is said.
bool FolderReader::TakesNonFolder(std::string_view name, EntryKind kind, SpecialKind special) {
    if (kind != EntryKind::File && kind != EntryKind::Link) {
        // One the filters would leave out anyway is none of the user's business.
        if (AcceptsName(name, WalkRules.Lowered, Scratch))
            AddProblem(WalkProblem::SpecialEntry, OsError{0, "walk", std::string(Path).append(name)}, special);
        return false;
    }
    return true;
}

bool FolderReader::LookAtUntyped(std::string_view name, EntryInfo& looked) {
    ScratchPath.assign(Path).append(name);
    Result<EntryInfo> info = fs::LookAt(*Out.Folder, name, ScratchPath);
    if (!info) {
        Out.Empty = false;
        AddProblem(WalkProblem::CannotRead, info.Error());
        return false;
    }
    if (info->Kind == EntryKind::Missing) return false;  // gone since the listing
    looked = info.Value();
    return true;
}

void FolderReader::TakeTemporaryName(std::string_view name, EntryKind kind, const EntryInfo* looked) {
    const bool listedFile = kind == EntryKind::File && !(WalkRules.Filter.Exclude && IsExcluded(name, false)) &&
                            AcceptsName(name, WalkRules.Lowered, Scratch);
    if (listedFile && !HeldByLiveRun(name)) {
        Append(name, kind, looked);
        return;
    }
    // The system's word for a file another process holds, so the step tells it from a name left out.
    const int held = listedFile ? EBUSY : 0;
    AddProblem(WalkProblem::TemporaryCopy, OsError{held, "walk", std::string(Path).append(name)});
}

bool FolderReader::HeldByLiveRun(std::string_view name) const {
    const Result<fs::FileHandle> opened = fs::OpenToLock(*Out.Folder, name, {});
    // Gone, or not to be opened: the look at the file says what it is.
    if (!opened) return false;
    // The lock is let go with the handle: a writer waiting for it gets it a moment later.
    const Result<bool> locked = fs::LockExclusive(opened.Value(), fs::LockWait::DontWait, {});
    return locked && !locked.Value();
}

void FolderReader::Append(std::string_view name, EntryKind kind, const EntryInfo* looked) {
    ListingEntry kept;
    kept.NameOffset = static_cast<std::uint32_t>(Out.Names.size());
    kept.NameLength = static_cast<std::uint32_t>(name.size());
    kept.IsFolder = kind == EntryKind::Folder;
    kept.Kind = kind;
    kept.ListedKind = kind;
    kept.NeedsLook = !kept.IsFolder && looked == nullptr;
    if (looked != nullptr) {
        kept.Size = looked->Size;
        kept.ModificationTime = looked->ModificationTime;
        if (!kept.IsFolder) TakeAttributes(*Out.Folder, name, *looked, Out.ReadXattrs, kept);
        NoteLinks(kept, *looked);
    }
    Out.Names.append(name);
    Out.Names.push_back('\0');
    Out.Entries.push_back(kept);
}

// The files of one folder being looked at: whoever is free takes the next chunk, the reading thread
// too, so it never waits for a helper to wake up, only for chunks already begun. A helper that comes
// late finds nothing left and touches only this shared state, which outlives the folder.
struct FolderReader::StatShare {
    std::atomic<std::size_t> Next{0};
    std::atomic<std::size_t> Done{0};
    std::size_t Chunks = 0;
    // Valid while Done < Chunks.
    FolderListing* Files = nullptr;
    const std::vector<std::size_t>* Indices = nullptr;

    // Takes chunks until none is left.
    void Work() {
        for (std::size_t chunk = Next.fetch_add(1); chunk < Chunks; chunk = Next.fetch_add(1)) {
            const std::size_t first = chunk * kFilesPerStatTask;
            const std::size_t end = std::min(Indices->size(), first + kFilesPerStatTask);
            LookAt(*Files, *Indices, first, end);
            if (Done.fetch_add(1) + 1 == Chunks) Done.notify_all();
        }
    }

    void WaitAll() {
        for (std::size_t done = Done.load(); done != Chunks; done = Done.load()) Done.wait(done);
    }

    static void LookAt(FolderListing& listing, const std::vector<std::size_t>& files, std::size_t first,
                       std::size_t end) {
        for (std::size_t position = first; position < end; ++position) {
            ListingEntry& entry = listing.Entries[files[position]];
            const std::string_view name(listing.Names.c_str() + entry.NameOffset, entry.NameLength);
            const Result<EntryInfo> info = fs::LookAt(*listing.Folder, name, {});
            if (!info) {
                entry.Keep = false;
                entry.LookError = info.Error().Code;
                continue;
            }
            // A file that vanished since the listing does not appear; one that became a folder or a
            // special file is said by the reader.
            entry.Keep = info->Kind == EntryKind::File || info->Kind == EntryKind::Link;
            entry.Kind = info->Kind;
            entry.Special = info->Special;
            entry.Size = info->Size;
            entry.ModificationTime = info->ModificationTime;
            if (entry.Keep) TakeAttributes(*listing.Folder, name, info.Value(), listing.ReadXattrs, entry);
            NoteLinks(entry, info.Value());
        }
    }
};

void FolderReader::LookAtFiles(FolderReaders* helpers) {
    std::vector<std::size_t> files;
    for (std::size_t index = 0; index < Out.Entries.size(); ++index) {
        if (Out.Entries[index].NeedsLook) files.push_back(index);
    }
    if (files.empty()) return;
    // While reader threads have folders of their own queued, splitting this one up gains nothing.
    if (files.size() < kFilesForStatThreads || helpers == nullptr || helpers->ThreadCount() == 0 ||
        !helpers->NothingQueued()) {
        StatShare::LookAt(Out, files, 0, files.size());
    } else {
        const auto share = std::make_shared<StatShare>();
        share->Chunks = (files.size() + kFilesPerStatTask - 1) / kFilesPerStatTask;
        share->Files = &Out;
        share->Indices = &files;
        const std::size_t helpersWanted = std::min(helpers->ThreadCount(), share->Chunks - 1);
        // Someone is waiting for this folder, or soon will be.
        for (std::size_t helper = 0; helper < helpersWanted; ++helper)
            helpers->Post([share] { share->Work(); }, ReadPriority::Now);
        share->Work();
        share->WaitAll();
    }
    for (const ListingEntry& entry : Out.Entries) {
        if (entry.LookError != 0) {
            AddProblem(WalkProblem::CannotRead,
                       OsError{entry.LookError, "lstat", std::string(Path).append(Out.NameOf(entry))});
        } else if (!entry.Keep && entry.Kind != EntryKind::Missing) {
            const std::string_view name = Out.NameOf(entry);
            const bool isFolder = entry.Kind == EntryKind::Folder;
            // A folder the user excluded is none of the walk's business, whatever it was listed as.
            if (WalkRules.Filter.Exclude && IsExcluded(name, isFolder)) continue;
            EntryInfo seen;
            seen.Kind = entry.Kind;
            seen.Special = entry.Special;
            AddKindChange(name, entry.ListedKind, seen);
        }
    }
    std::erase_if(Out.Entries, [](const ListingEntry& entry) { return !entry.Keep; });
}

}  // namespace vantro::engine::scan
