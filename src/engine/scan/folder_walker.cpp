#include "engine/scan/folder_walker.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "base/worker_pool.h"
#include "engine/scan/entry_names.h"
#include "fs/temporary_name.h"

namespace vantro::engine::scan {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void LowerInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), LowerAscii);
}

// Both texts already lower-cased. The first occurrence of the extension decides, and it must be a
// whole entry of the list; a name without extension passes only a list whose first entry is ".".
bool ExtensionListed(std::string_view lowerName, std::string_view lowerList) {
    const std::size_t dot = lowerName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : lowerName.substr(dot);
    const std::size_t position = lowerList.find(extension);
    if (position == std::string_view::npos || position >= lowerList.size() || lowerList[position] != '.') return false;
    const std::size_t end = position + std::max<std::size_t>(extension.size(), 1);
    return end == lowerList.size() || lowerList[end] == ';';
}

LoweredScanFilter Lower(const ScanFilter& filter) {
    LoweredScanFilter lowered;
    lowered.FilterNames = filter.NameFilter != "*";
    lowered.FilterExtensions = filter.ExtensionFilter != "*";
    LowerInto(filter.NameFilter, lowered.Name);
    LowerInto(filter.ExtensionFilter, lowered.Extensions);
    lowered.SkipHidden = filter.SkipHidden;
    return lowered;
}

bool Accepts(std::string_view name, const LoweredScanFilter& filter, std::string& scratch) {
    if (name.empty() || IsSkippedHiddenName(name, filter.SkipHidden)) return false;
    if (!filter.FilterNames && !filter.FilterExtensions) return true;
    LowerInto(name, scratch);
    if (filter.FilterExtensions && !ExtensionListed(scratch, filter.Extensions)) return false;
    if (filter.FilterNames && scratch.find(filter.Name) == std::string::npos) return false;
    return true;
}

// Below this many files a folder's files are looked at on one thread alone.
constexpr std::size_t kFilesForStatThreads = 48;
constexpr std::size_t kFilesPerStatTask = 16;
// Reader threads, the walks' own not counted.
constexpr std::size_t kMostReaders = 8;
constexpr std::size_t kCoresLeftToWalks = 2;
// How far a walk reads ahead: folders begun and not yet entered, and the entries read for them. Each
// such folder holds a handle, so this also bounds the handles a walk holds beyond its own path.
constexpr std::size_t kMostFoldersAhead = 32;
constexpr std::size_t kMostEntriesAhead = 8192;

bool OutOfHandles(int code) {
    return code == EMFILE || code == ENFILE;
}

enum class ReadState : std::uint8_t { Queued, Running, Done };
enum class AtRoot : std::uint8_t { No, Yes };

WalkStep ProblemStep(WalkProblem problem, OsError error, SpecialKind special = SpecialKind::None) {
    WalkStep step;
    step.Problem = problem;
    step.Error = std::move(error);
    step.Special = special;
    return step;
}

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

struct FolderWalker::Rules {
    ScanFilter Filter;
    LoweredScanFilter Lowered;
};

// What one walk has read ahead. Reads and the tasks that run them count themselves here.
struct FolderWalker::Window {
    Window(std::shared_ptr<const Rules> rules, FolderReaders* readers, ReadPriority priority)
        : WalkRules(std::move(rules)), Readers(readers), Priority(priority) {}

    std::shared_ptr<const Rules> WalkRules;
    FolderReaders* Readers;  // outlives every task it runs
    ReadPriority Priority;
    std::atomic<std::size_t> Folders{0};
    std::atomic<std::size_t> Entries{0};
    std::atomic<std::size_t> Running{0};  // reads under way on reader threads
    std::atomic<bool> Stopped{false};

    [[nodiscard]] bool HasRoom() const {
        return !Stopped.load() && Folders.load() < kMostFoldersAhead && Entries.load() < kMostEntriesAhead;
    }
};

// One folder read ahead: opened by name from its parent's held handle, checked, listed and its files
// looked at, exactly as the walk would on entering it. Owned by the parent's listing; the task that
// runs it holds it only while running, so dropping the listing drops the reads not yet begun.
struct FolderWalker::FolderRead {
    FolderRead(std::shared_ptr<Window> owner, std::shared_ptr<fs::FolderHandle> parent, std::string_view name,
               std::string path)
        : Owner(std::move(owner)), Parent(std::move(parent)), Name(name), Path(std::move(path)) {
        Owner->Folders.fetch_add(1);
    }
    ~FolderRead() {
        Owner->Entries.fetch_sub(Counted);
        Owner->Folders.fetch_sub(1);
    }
    FolderRead(const FolderRead&) = delete;
    FolderRead& operator=(const FolderRead&) = delete;

    std::shared_ptr<Window> Owner;
    std::atomic<ReadState> State{ReadState::Queued};
    std::shared_ptr<fs::FolderHandle> Parent;  // let go once the folder is open
    std::string Name;
    std::string Path;  // ends with "/"
    Listing Listed;
    std::deque<WalkStep> Problems;
    bool NoHandleLeft = false;  // nothing was read: the walk reads the folder itself
    std::size_t Counted = 0;    // entries counted in the window
};

// Reads one folder into a listing, its problems into a queue of steps, on any thread.
struct FolderWalker::Reader {
    Reader(const Rules& rules, std::string_view path, AtRoot atRoot, Listing& out, std::deque<WalkStep>& problems)
        : WalkRules(rules), Path(path), IsRoot(atRoot == AtRoot::Yes), Out(out), Problems(problems) {}

    const Rules& WalkRules;
    std::string_view Path;  // the folder's, ending with "/"
    bool IsRoot;
    Listing& Out;
    std::deque<WalkStep>& Problems;
    std::string Scratch;
    std::string ScratchPath;
    std::size_t Visited = 0;
    std::optional<bool> MountTop;

    static void Clear(Listing& listing) {
        listing.Folder.reset();
        listing.Identity = {};
        listing.Names.clear();
        listing.Entries.clear();
        listing.Empty = true;
        listing.Subfolders.clear();
        listing.Ahead.clear();
        listing.NextSubfolder = 0;
    }

    void AddProblem(WalkProblem problem, OsError error, SpecialKind special = SpecialKind::None) {
        Problems.push_back(ProblemStep(problem, std::move(error), special));
    }

    // An entry of this folder that is no longer the kind it was listed as: said, never walked.
    void AddKindChange(std::string_view name, EntryKind listed, const EntryInfo& seen) {
        WalkStep step =
            ProblemStep(WalkProblem::KindChanged, OsError{0, "lstat", std::string(Path).append(name)}, seen.Special);
        step.ListedKind = listed;
        step.Kind = seen.Kind;
        Problems.push_back(std::move(step));
    }

    // The subfolder name of this folder's parent could not be opened: a kind change, or an error.
    void AddOpenProblem(const fs::FolderHandle* parent, std::string_view name, OsError error) {
        Out.Empty = false;
        const std::optional<EntryInfo> seen =
            parent != nullptr ? NoLongerAFolder(*parent, name, error.Code) : std::nullopt;
        if (!seen) {
            AddProblem(WalkProblem::CannotRead, std::move(error));
            return;
        }
        // Path is the subfolder's own, ending with "/": the step names the entry.
        WalkStep step = ProblemStep(WalkProblem::KindChanged,
                                    OsError{error.Code, error.Operation, std::string(Path.substr(0, Path.size() - 1))},
                                    seen->Special);
        step.ListedKind = EntryKind::Folder;
        step.Kind = seen->Kind;
        Problems.push_back(std::move(step));
    }

    // The opened folder's identity, kept to know the folder again should it have to be reached a
    // second time. One with the forbidden identity is never walked: it is the other root, seen
    // through a mount.
    [[nodiscard]] bool Check() {
        const Result<EntryInfo> info = fs::LookAtFolder(*Out.Folder, Path);
        if (!info) {
            AddProblem(WalkProblem::CannotRead, info.Error());
        } else {
            Out.Identity = info->Identity;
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

    [[nodiscard]] Status List() {
        Visited = 0;
        return fs::ListFolder(
            *Out.Folder,
            [this](const fs::ListedEntry& listed) {
                ++Visited;
                Take(listed);
            },
            Path);
    }

    // A listing refused for want of a handle before it gave anything can be tried again.
    [[nodiscard]] bool MayTryAgain(const Status& listed) const {
        return !listed && OutOfHandles(listed.Error().Code) && Visited == 0;
    }

    // After the listing: its error, the files' sizes and dates, and where the folders are.
    void Finish(const Status& listed, FolderReaders* helpers) {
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

    // Reads a folder ahead of the walk, on a reader thread, or on the walk's when it gets there first.
    static void Perform(FolderRead& read, FolderReaders* helpers) {
        const std::string_view shown = std::string_view(read.Path).substr(0, read.Path.size() - 1);
        Result<fs::FolderHandle> opened = fs::OpenFolder(*read.Parent, read.Name, fs::FolderUse::Reach, shown);
        Reader reader(*read.Owner->WalkRules, read.Path, AtRoot::No, read.Listed, read.Problems);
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

    // The task of one read on a reader thread. A read the walk dropped or began itself is skipped.
    static void Run(const std::weak_ptr<FolderRead>& weak, Window& window) {
        window.Running.fetch_add(1);
        {
            const std::shared_ptr<FolderRead> read =
                window.Stopped.load() ? std::shared_ptr<FolderRead>() : weak.lock();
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

    // Begins reads of the subfolders of listing not yet entered, in order, while the window has room;
    // a subfolder read already goes on with its own subfolders before the next one's.
    static void ScheduleAhead(Listing& listing, std::string_view path, const std::shared_ptr<Window>& window) {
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

private:
    [[nodiscard]] bool IsExcluded(std::string_view name, bool isFolder) {
        ScratchPath.assign(Path.substr(WalkRules.Filter.Root.size())).append(name);
        return WalkRules.Filter.Exclude->Excludes(ScratchPath, isFolder);
    }

    // A mount that begins inside the tree has its own lost+found and trash folders (the trash takes
    // what a run recycles there), as much the system's as a root's. Asked once per folder, and only
    // when such a name is met.
    [[nodiscard]] bool AtMountTop() {
        if (!MountTop) {
            const Result<bool> top = fs::IsMountTop(*Out.Folder, Path);
            MountTop = top && top.Value();
        }
        return *MountTop;
    }

    // One entry of the listing: kept, reported as a problem, or left out by the filters.
    void Take(const fs::ListedEntry& listed) {
        const ScanFilter& filter = WalkRules.Filter;
        const std::string_view nameText(listed.Name, listed.NameLength);
        if (IsSystemOwnedRootName(nameText) && (IsRoot || AtMountTop())) return;
        if (OwnerOfTemporaryCopy(nameText)) {
            Out.Empty = false;
            AddProblem(WalkProblem::TemporaryCopy, OsError{0, "walk", std::string(Path).append(nameText)});
            return;
        }
        EntryKind kind = listed.Kind;
        SpecialKind special = listed.Special;
        EntryInfo looked;
        bool haveLook = false;
        if (kind == EntryKind::Missing) {
            ScratchPath.assign(Path).append(nameText);
            Result<EntryInfo> info = fs::LookAt(*Out.Folder, nameText, ScratchPath);
            if (!info) {
                Out.Empty = false;
                AddProblem(WalkProblem::CannotRead, info.Error());
                return;
            }
            if (info->Kind == EntryKind::Missing) return;  // gone since the listing
            looked = info.Value();
            haveLook = true;
            kind = looked.Kind;
            special = looked.Special;
        }
        const bool isFolder = kind == EntryKind::Folder;
        if (CountsAsFolderContent(nameText, isFolder, filter.SkipHidden)) Out.Empty = false;
        // Still content: a folder holding only excluded entries is not empty, so never removed.
        if (filter.Exclude && IsExcluded(nameText, isFolder)) return;
        if (isFolder) {
            if (!filter.Recurse) return;
        } else {
            if (kind != EntryKind::File && kind != EntryKind::Link) {
                // One the filters would leave out anyway is none of the user's business.
                if (Accepts(nameText, WalkRules.Lowered, Scratch))
                    AddProblem(WalkProblem::SpecialEntry, OsError{0, "walk", std::string(Path).append(nameText)},
                               special);
                return;
            }
            if (!Accepts(nameText, WalkRules.Lowered, Scratch)) return;
        }
        Append(nameText, kind, haveLook ? &looked : nullptr);
    }

    void Append(std::string_view name, EntryKind kind, const EntryInfo* looked) {
        Entry kept;
        kept.NameOffset = static_cast<std::uint32_t>(Out.Names.size());
        kept.NameLength = static_cast<std::uint32_t>(name.size());
        kept.IsFolder = kind == EntryKind::Folder;
        kept.Kind = kind;
        kept.ListedKind = kind;
        kept.NeedsLook = !kept.IsFolder && looked == nullptr;
        if (looked != nullptr) {
            kept.Size = looked->Size;
            kept.ModificationTime = looked->ModificationTime;
        }
        Out.Names.append(name);
        Out.Names.push_back('\0');
        Out.Entries.push_back(kept);
    }

    struct StatShare;

    // Reads size and date of the files listed, sharing a large folder with idle reader threads.
    void LookAtFiles(FolderReaders* helpers);
};

// The files of one folder being looked at: whoever is free takes the next chunk, the reading thread
// too, so it never waits for a helper to wake up, only for chunks already begun. A helper that comes
// late finds nothing left and touches only this shared state, which outlives the folder.
struct FolderWalker::Reader::StatShare {
    std::atomic<std::size_t> Next{0};
    std::atomic<std::size_t> Done{0};
    std::size_t Chunks = 0;
    // Valid while Done < Chunks.
    Listing* Files = nullptr;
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

    static void LookAt(Listing& listing, const std::vector<std::size_t>& files, std::size_t first, std::size_t end) {
        for (std::size_t position = first; position < end; ++position) {
            Entry& entry = listing.Entries[files[position]];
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
        }
    }
};

void FolderWalker::Reader::LookAtFiles(FolderReaders* helpers) {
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
    for (const Entry& entry : Out.Entries) {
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
    std::erase_if(Out.Entries, [](const Entry& entry) { return !entry.Keep; });
}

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

bool PassesAcceptanceTest(std::string_view name, const ScanFilter& filter) {
    std::string scratch;
    return Accepts(name, Lower(filter), scratch);
}

void FolderWalker::Configure(ScanFilter filter) {
    StopReadingAhead();
    filter_ = std::move(filter);
    if (!filter_.Root.empty() && filter_.Root.back() != '/') filter_.Root.push_back('/');
    rules_ = std::make_shared<const Rules>(Rules{filter_, Lower(filter_)});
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
        Reader::ScheduleAhead(level.Listed, std::string_view(currentFolder_).substr(0, pathLength), window_);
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
        const Listing& listed = levels_[depth - 1].Listed;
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
    ++folderChanges_;
    if (levels_.empty()) levels_.emplace_back();
    Level& root = levels_[0];
    Reader::Clear(root.Listed);
    root.ParentLength = 0;
    root.Next = 0;
    root.Abandoned = false;
    Result<fs::FolderHandle> opened = filter_.RootFolder ? fs::Duplicate(*filter_.RootFolder, filter_.Root)
                                                         : fs::OpenRoot(filter_.Root, fs::FolderUse::Reach);
    walking_ = opened.Ok();
    if (!walking_) {
        rootError_ = opened.Error();
        return false;
    }
    root.Listed.Folder = std::make_shared<fs::FolderHandle>(std::move(opened.Value()));
    identities_.Clear();
    root.IdentityIndex = FolderIdentities::kNoFolder;
    if (filter_.KeepFolderIdentities) {
        const Result<EntryInfo> info = fs::LookAtFolder(*root.Listed.Folder, filter_.Root);
        root.IdentityIndex = identities_.Add(info ? info->Identity : EntryIdentity{}, FolderIdentities::kNoFolder, {});
    }
    // A walk of one folder has nothing to read ahead.
    if (!readers_ && filter_.Recurse) readers_ = FolderReaders::ForThisMachine();
    Reader reader(*rules_, currentFolder_, AtRoot::Yes, root.Listed, problems_);
    ListHere(reader);
    // A root that cannot be listed delivers nothing, as one that cannot be opened.
    if (root.Listed.Entries.empty() && !problems_.empty() && problems_.front().Error.Path == filter_.Root) {
        rootError_ = problems_.front().Error;
        problems_.clear();
        walking_ = false;
        return false;
    }
    if (readers_ && readers_->ThreadCount() > 0) {
        window_ = std::make_shared<Window>(rules_, readers_.get(), priority_);
        ReadAhead();
    }
    if (TakeProblem(step)) return true;
    if (root.Next < root.Listed.Entries.size()) HandleEntry(root.Listed.Entries[root.Next++], step);
    return true;
}

void FolderWalker::ListHere(Reader& reader) {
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

void FolderWalker::HandleEntry(const Entry& entry, WalkStep& step) {
    const std::string_view name = levels_[depth_].Listed.NameOf(entry);
    if (entry.IsFolder) {
        EnterFolder(name);
        return;
    }
    step.Path.assign(currentFolder_).append(name);
    step.Kind = entry.Kind;
    step.Size = entry.Size;
    step.ModificationTime = entry.ModificationTime;
}

std::shared_ptr<FolderWalker::FolderRead> FolderWalker::TakeReadAhead(Listing& parent) {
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
    level.IdentityIndex = FolderIdentities::kNoFolder;
    // A folder that could not be opened or checked has no identity, and nothing below it is walked.
    const std::uint32_t parentIndex = levels_[depth_ - 1].IdentityIndex;
    if (filter_.KeepFolderIdentities && level.Listed.Identity.Inode != 0 && parentIndex != FolderIdentities::kNoFolder)
        level.IdentityIndex = identities_.Add(level.Listed.Identity, parentIndex, enteredName_);
    ReadAhead();
}

void FolderWalker::ReadEnteredFolder(Level& level) {
    Reader::Clear(level.Listed);
    Reader reader(*rules_, currentFolder_, AtRoot::No, level.Listed, problems_);
    const std::string_view shown = std::string_view(currentFolder_).substr(0, currentFolder_.size() - 1);
    Result<fs::FolderHandle> opened = OpenLevel(depth_, enteredName_, shown);
    if (!opened) {
        // A folder swapped for a link since the listing, or one we may not enter: said, and left at once.
        const Listing& parent = levels_[depth_ - 1].Listed;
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
    Reader::Clear(level.Listed);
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
