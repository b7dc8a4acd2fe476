#include "engine/folder_walker.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "base/worker_pool.h"
#include "engine/entry_names.h"
#include "fs/temporary_name.h"

namespace vantro {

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

// Below this many files a folder is read on the walking thread alone.
constexpr std::size_t kFilesForStatThreads = 48;
constexpr std::size_t kFilesPerStatTask = 16;
// The walking thread included.
constexpr std::size_t kMostStatThreads = 4;

}  // namespace

FolderWalker::FolderWalker() = default;
FolderWalker::FolderWalker(ScanFilter filter) {
    Configure(std::move(filter));
}
FolderWalker::~FolderWalker() = default;
FolderWalker::FolderWalker(FolderWalker&&) noexcept = default;
FolderWalker& FolderWalker::operator=(FolderWalker&&) noexcept = default;

bool PassesAcceptanceTest(std::string_view name, const ScanFilter& filter) {
    std::string scratch;
    return Accepts(name, Lower(filter), scratch);
}

void FolderWalker::Configure(ScanFilter filter) {
    filter_ = std::move(filter);
    if (!filter_.Root.empty() && filter_.Root.back() != '/') filter_.Root.push_back('/');
    lowered_ = Lower(filter_);
    currentFolder_ = filter_.Root;
    depth_ = 0;
    walking_ = false;
}

bool FolderWalker::IsExcluded(std::string_view name, bool isFolder) {
    scratchPath_.assign(currentFolder_, filter_.Root.size()).append(name);
    return filter_.Exclude->Excludes(scratchPath_, isFolder);
}

void FolderWalker::AddProblem(WalkProblem problem, OsError error, SpecialKind special) {
    WalkStep step;
    step.Problem = problem;
    step.Error = std::move(error);
    step.Special = special;
    problems_.push_back(std::move(step));
}

bool FolderWalker::TakeProblem(WalkStep& step) {
    if (problems_.empty()) return false;
    step = std::move(problems_.front());
    problems_.erase(problems_.begin());
    return true;
}

// A folder with the forbidden identity is never walked: it is the other root, seen through a mount.
// The identity is kept too, to know the folder again should it have to be reached a second time.
bool FolderWalker::CheckForbidden(Level& level) {
    const Result<EntryInfo> info = fs::LookAtFolder(level.Folder, currentFolder_);
    if (!info) {
        AddProblem(WalkProblem::CannotRead, info.Error());
        return false;
    }
    level.Identity = info->Identity;
    if (!filter_.ForbiddenFolder || info->Identity != *filter_.ForbiddenFolder) return true;
    AddProblem(WalkProblem::ForbiddenFolder, OsError{EXDEV, "walk", currentFolder_});
    return false;
}

namespace {

bool OutOfHandles(int code) {
    return code == EMFILE || code == ENFILE;
}

}  // namespace

// The root and the folder the walk is in stay; the levels between are reached again by name when the
// walk climbs back to them.
void FolderWalker::LetUpperLevelsGo() {
    for (std::size_t level = 1; level + 1 < depth_; ++level) levels_[level].Folder = fs::FolderHandle();
}

Result<fs::FolderHandle> FolderWalker::OpenLevel(std::size_t depth, std::string_view name, std::string_view shown) {
    Result<fs::FolderHandle> opened = fs::OpenFolder(levels_[depth - 1].Folder, name, fs::FolderUse::Reach, shown);
    if (!opened && OutOfHandles(opened.Error().Code)) {
        LetUpperLevelsGo();
        opened = fs::OpenFolder(levels_[depth - 1].Folder, name, fs::FolderUse::Reach, shown);
    }
    return opened;
}

std::string_view FolderWalker::EnteredName(std::size_t depth) const {
    const Level& parent = levels_[depth - 1];
    const Entry& entry = parent.Entries[parent.Next - 1];
    return std::string_view(parent.Names).substr(entry.NameOffset, entry.NameLength);
}

bool FolderWalker::ReachAgain() {
    std::size_t held = depth_;
    while (held > 0 && !levels_[held].Folder.IsOpen()) --held;
    for (std::size_t level = held + 1; level <= depth_; ++level) {
        const std::string shown =
            level == depth_ ? currentFolder_ : currentFolder_.substr(0, levels_[level + 1].ParentLength);
        Result<fs::FolderHandle> opened = OpenLevel(level, EnteredName(level), shown);
        Result<EntryInfo> info = opened ? fs::LookAtFolder(opened.Value(), shown) : Result<EntryInfo>(opened.Error());
        if (info && info->Identity != levels_[level].Identity) info = OsError{ESTALE, "openat", shown};
        if (!info) {
            // Moved or replaced while the walk was below it: what is left of it is not walked.
            AddProblem(WalkProblem::CannotRead, info.Error());
            for (std::size_t abandoned = level; abandoned <= depth_; ++abandoned) levels_[abandoned].Abandoned = true;
            return false;
        }
        levels_[level].Folder = std::move(opened.Value());
    }
    return true;
}

void FolderWalker::ReadListing(Level& level) {
    level.Names.clear();
    level.Entries.clear();
    level.Next = 0;
    level.Empty = true;
    Status listed = ListLevel(level);
    if (!listed && OutOfHandles(listed.Error().Code) && level.Entries.empty()) {
        LetUpperLevelsGo();
        listed = ListLevel(level);
    }
    if (!listed) {
        // Nothing below a folder that could not be read is known; it is not empty either.
        level.Empty = false;
        AddProblem(WalkProblem::CannotRead, listed.Error());
    }
    LookAtFiles(level);
}

Status FolderWalker::ListLevel(Level& level) {
    return fs::ListFolder(
        level.Folder, [&](const fs::ListedEntry& listed) { TakeListedEntry(level, listed); }, currentFolder_);
}

void FolderWalker::TakeListedEntry(Level& level, const fs::ListedEntry& listed) {
    const fs::FolderHandle& folder = level.Folder;
    const std::string_view nameText(listed.Name, listed.NameLength);
    if (&level == levels_.data() && IsSystemOwnedRootName(nameText)) return;
    if (OwnerOfTemporaryCopy(nameText)) {
        level.Empty = false;
        AddProblem(WalkProblem::TemporaryCopy, OsError{0, "walk", currentFolder_ + std::string(nameText)});
        return;
    }
    EntryKind kind = listed.Kind;
    SpecialKind special = listed.Special;
    EntryInfo looked;
    bool haveLook = false;
    if (kind == EntryKind::Missing) {
        scratchPath_.assign(currentFolder_).append(nameText);
        Result<EntryInfo> info = fs::LookAt(folder, nameText, scratchPath_);
        if (!info) {
            level.Empty = false;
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
    if (CountsAsFolderContent(nameText, isFolder, filter_.SkipHidden)) level.Empty = false;
    // Still content: a folder holding only excluded entries is not empty, so never removed.
    if (filter_.Exclude && IsExcluded(nameText, isFolder)) return;
    if (isFolder) {
        if (!filter_.Recurse) return;
    } else {
        if (kind != EntryKind::File && kind != EntryKind::Link) {
            // One the filters would leave out anyway is none of the user's business.
            if (Accepts(nameText, lowered_, scratch_))
                AddProblem(WalkProblem::SpecialEntry, OsError{0, "walk", currentFolder_ + std::string(nameText)},
                           special);
            return;
        }
        if (!Accepts(nameText, lowered_, scratch_)) return;
    }
    AppendEntry(level, nameText, kind, haveLook ? &looked : nullptr);
}

void FolderWalker::AppendEntry(Level& level, std::string_view name, EntryKind kind, const EntryInfo* looked) {
    Entry kept;
    kept.NameOffset = static_cast<std::uint32_t>(level.Names.size());
    kept.NameLength = static_cast<std::uint32_t>(name.size());
    kept.IsFolder = kind == EntryKind::Folder;
    kept.Kind = kind;
    kept.NeedsLook = !kept.IsFolder && looked == nullptr;
    if (looked != nullptr) {
        kept.Size = looked->Size;
        kept.ModificationTime = looked->ModificationTime;
    }
    level.Names.append(name);
    level.Names.push_back('\0');
    level.Entries.push_back(kept);
}

// The files of one folder being looked at: whoever is free takes the next chunk, the walking thread
// too, so the walk never waits for a stat thread to wake up, only for chunks already begun. A helper
// that comes late finds nothing left and touches only this shared state, which outlives the folder.
struct FolderWalker::StatShare {
    std::atomic<std::size_t> Next{0};
    std::atomic<std::size_t> Done{0};
    std::size_t Chunks = 0;
    // Valid while Done < Chunks.
    Level* Files = nullptr;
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

    static void LookAt(Level& level, const std::vector<std::size_t>& files, std::size_t first, std::size_t end) {
        for (std::size_t position = first; position < end; ++position) {
            Entry& entry = level.Entries[files[position]];
            const std::string_view name(level.Names.c_str() + entry.NameOffset, entry.NameLength);
            const Result<EntryInfo> info = fs::LookAt(level.Folder, name, {});
            if (!info) {
                entry.Keep = false;
                entry.LookError = info.Error().Code;
                continue;
            }
            // A file that vanished since the listing, or became a folder or a special file, does not appear.
            entry.Keep = info->Kind == EntryKind::File || info->Kind == EntryKind::Link;
            entry.Kind = info->Kind;
            entry.Size = info->Size;
            entry.ModificationTime = info->ModificationTime;
        }
    }
};

void FolderWalker::LookAtFiles(Level& level) {
    std::vector<std::size_t> files;
    for (std::size_t index = 0; index < level.Entries.size(); ++index) {
        if (level.Entries[index].NeedsLook) files.push_back(index);
    }
    if (files.size() >= kFilesForStatThreads && !statThreads_ && PoolThreadCount(kMostStatThreads) > 1) {
        statThreads_ = std::make_unique<WorkerPool<StatThread>>(PoolThreadCount(kMostStatThreads) - 1,
                                                                [] { return std::make_unique<StatThread>(); });
    }
    if (files.size() < kFilesForStatThreads || !statThreads_ || statThreads_->ThreadCount() == 0) {
        StatShare::LookAt(level, files, 0, files.size());
    } else {
        const auto share = std::make_shared<StatShare>();
        share->Chunks = (files.size() + kFilesPerStatTask - 1) / kFilesPerStatTask;
        share->Files = &level;
        share->Indices = &files;
        const std::size_t helpers = std::min(statThreads_->ThreadCount(), share->Chunks - 1);
        for (std::size_t helper = 0; helper < helpers; ++helper)
            statThreads_->Post([share](StatThread&) { share->Work(); });
        share->Work();
        share->WaitAll();
    }
    if (files.empty()) return;
    for (const Entry& entry : level.Entries) {
        if (entry.LookError == 0) continue;
        const std::string_view name(level.Names.c_str() + entry.NameOffset, entry.NameLength);
        AddProblem(WalkProblem::CannotRead, OsError{entry.LookError, "lstat", currentFolder_ + std::string(name)});
    }
    std::erase_if(level.Entries, [](const Entry& entry) { return !entry.Keep; });
}

bool FolderWalker::WalkFirst(WalkStep& step) {
    step = WalkStep{};
    currentFolder_ = filter_.Root;
    depth_ = 0;
    problems_.clear();
    rootError_.reset();
    ++folderChanges_;
    if (levels_.empty()) levels_.emplace_back();
    Level& root = levels_[0];
    root.ParentLength = 0;
    root.Entries.clear();
    root.Next = 0;
    Result<fs::FolderHandle> opened = filter_.RootFolder ? fs::Duplicate(*filter_.RootFolder, filter_.Root)
                                                         : fs::OpenRoot(filter_.Root, fs::FolderUse::Reach);
    walking_ = opened.Ok();
    if (!walking_) {
        rootError_ = opened.Error();
        return false;
    }
    root.Folder = std::move(opened.Value());
    ReadListing(root);
    // A root that cannot be listed delivers nothing, as one that cannot be opened.
    if (root.Entries.empty() && !problems_.empty() && problems_.front().Error.Path == filter_.Root) {
        rootError_ = problems_.front().Error;
        problems_.clear();
        walking_ = false;
        return false;
    }
    if (TakeProblem(step)) return true;
    if (root.Next < root.Entries.size()) HandleEntry(root.Entries[root.Next++], step);
    return true;
}

bool FolderWalker::WalkNext(WalkStep& step) {
    step.Path.clear();
    step.Problem = WalkProblem::None;
    if (!walking_) return false;
    if (TakeProblem(step)) return true;
    Level& level = levels_[depth_];
    if (level.Next < level.Entries.size()) {
        HandleEntry(level.Entries[level.Next++], step);
        if (step.Path.empty()) static_cast<void>(TakeProblem(step));
        return true;
    }
    if (depth_ == 0) {
        walking_ = false;
        return false;
    }
    LeaveFolder();
    return true;
}

void FolderWalker::HandleEntry(const Entry& entry, WalkStep& step) {
    const std::string_view name = std::string_view(levels_[depth_].Names).substr(entry.NameOffset, entry.NameLength);
    if (entry.IsFolder) {
        EnterFolder(name);
        return;
    }
    step.Path.assign(currentFolder_).append(name);
    step.Kind = entry.Kind;
    step.Size = entry.Size;
    step.ModificationTime = entry.ModificationTime;
}

void FolderWalker::EnterFolder(std::string_view name) {
    // The name lives in the parent level's buffer, which may move when a level is added: open it first.
    const std::size_t parentLength = currentFolder_.size();
    currentFolder_.append(name);
    Result<fs::FolderHandle> opened = OpenLevel(depth_ + 1, name, currentFolder_);
    currentFolder_.push_back('/');
    ++depth_;
    ++folderChanges_;
    if (levels_.size() <= depth_) levels_.emplace_back();
    Level& level = levels_[depth_];
    level.ParentLength = parentLength;
    level.Entries.clear();
    level.Names.clear();
    level.Next = 0;
    level.Abandoned = false;
    if (!opened) {
        // A folder swapped for a link since the listing, or one we may not enter: said, and left at once.
        level.Empty = false;
        AddProblem(WalkProblem::CannotRead, opened.Error());
        return;
    }
    level.Folder = std::move(opened.Value());
    if (!CheckForbidden(level)) {
        level.Empty = false;
        level.Folder = fs::FolderHandle();
        return;
    }
    ReadListing(level);
}

void FolderWalker::LeaveFolder() {
    Level& level = levels_[depth_];
    currentFolder_.resize(level.ParentLength);
    level.Entries.clear();
    level.Names.clear();
    level.Next = 0;
    level.Folder = fs::FolderHandle();
    --depth_;
    ++folderChanges_;
    Level& back = levels_[depth_];
    // An abandoned level, or one that cannot be reached again, has the rest of its entries skipped.
    if (back.Abandoned || (!back.Folder.IsOpen() && !ReachAgain())) back.Next = back.Entries.size();
}

bool FolderWalker::IsCurrentFolderEmpty() const {
    return levels_.empty() || levels_[depth_].Empty;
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

}  // namespace vantro
