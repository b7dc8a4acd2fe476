#include "engine/folder_walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/worker_pool.h"
#include "engine/entry_names.h"

namespace vantro {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void LowerInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), LowerAscii);
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

unsigned char EntryTypeOf(mode_t mode) {
    if (S_ISDIR(mode)) return DT_DIR;
    if (S_ISREG(mode)) return DT_REG;
    if (S_ISLNK(mode)) return DT_LNK;
    return DT_UNKNOWN;  // FIFOs, sockets and devices: never delivered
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
// About the time the walking thread takes to list the next folder, so helpers stay awake for it.
constexpr std::chrono::microseconds kStatThreadLinger{200};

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

bool FolderWalker::ReadListing(Level& level, const char* path, int openFlags) {
    level.Names.clear();
    level.Entries.clear();
    level.Next = 0;
    level.Empty = true;
    const int descriptor = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    if (descriptor < 0) return false;
    DIR* listing = ::fdopendir(descriptor);
    if (listing == nullptr) {
        ::close(descriptor);
        return false;
    }
    const int folderDescriptor = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (IsDotOrDotDot(name) || (&level == levels_.data() && IsSystemOwnedRootName(name))) continue;
        unsigned char type = entry->d_type;
        struct stat status {};
        bool looked = false;
        if (type == DT_UNKNOWN) {
            if (::fstatat(folderDescriptor, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            looked = true;
            type = EntryTypeOf(status.st_mode);
        }
        const bool isFolder = type == DT_DIR;
        if (CountsAsFolderContent(name, isFolder, filter_.SkipHidden)) level.Empty = false;
        const std::string_view nameText(name);
        if (isFolder) {
            if (!filter_.Recurse) continue;
        } else {
            if (type != DT_REG && type != DT_LNK) {
                NoteSpecialEntry(path, nameText, looked ? IFTODT(status.st_mode) : type);
                continue;
            }
            if (!Accepts(nameText, lowered_, scratch_)) continue;
            if (looked && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) continue;
        }
        Entry kept;
        kept.NameOffset = static_cast<std::uint32_t>(level.Names.size());
        kept.NameLength = static_cast<std::uint32_t>(nameText.size());
        kept.IsFolder = isFolder;
        kept.NeedsLook = !isFolder && !looked;
        if (looked) {
            kept.Size = static_cast<std::int64_t>(status.st_size);
            kept.ModificationTime = status.st_mtim;
        }
        level.Names.append(nameText);
        level.Names.push_back('\0');
        level.Entries.push_back(kept);
    }
    LookAtFiles(level, folderDescriptor);
    ::closedir(listing);
    return true;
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
    int FolderDescriptor = -1;

    // Takes chunks until none is left.
    void Work() {
        for (std::size_t chunk = Next.fetch_add(1); chunk < Chunks; chunk = Next.fetch_add(1)) {
            const std::size_t first = chunk * kFilesPerStatTask;
            const std::size_t end = std::min(Indices->size(), first + kFilesPerStatTask);
            LookAt(*Files, *Indices, FolderDescriptor, first, end);
            if (Done.fetch_add(1) + 1 == Chunks) Done.notify_all();
        }
    }

    void WaitAll() {
        for (std::size_t done = Done.load(); done != Chunks; done = Done.load()) Done.wait(done);
    }

    static void LookAt(Level& level, const std::vector<std::size_t>& files, int folderDescriptor, std::size_t first,
                       std::size_t end) {
        for (std::size_t position = first; position < end; ++position) {
            Entry& entry = level.Entries[files[position]];
            struct stat status {};
            // A file that vanished since the listing simply does not appear.
            entry.Keep = ::fstatat(folderDescriptor, level.Names.c_str() + entry.NameOffset, &status,
                                   AT_SYMLINK_NOFOLLOW) == 0 &&
                         (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode));
            entry.Size = static_cast<std::int64_t>(status.st_size);
            entry.ModificationTime = status.st_mtim;
        }
    }
};

void FolderWalker::LookAtFiles(Level& level, int folderDescriptor) {
    std::vector<std::size_t> files;
    for (std::size_t index = 0; index < level.Entries.size(); ++index) {
        if (level.Entries[index].NeedsLook) files.push_back(index);
    }
    if (files.size() >= kFilesForStatThreads && !statThreads_ && PoolThreadCount(kMostStatThreads) > 1) {
        statThreads_ = std::make_unique<WorkerPool<StatThread>>(
            PoolThreadCount(kMostStatThreads) - 1, [] { return std::make_unique<StatThread>(); }, kStatThreadLinger);
    }
    if (files.size() < kFilesForStatThreads || !statThreads_ || statThreads_->ThreadCount() == 0) {
        StatShare::LookAt(level, files, folderDescriptor, 0, files.size());
    } else {
        const auto share = std::make_shared<StatShare>();
        share->Chunks = (files.size() + kFilesPerStatTask - 1) / kFilesPerStatTask;
        share->Files = &level;
        share->Indices = &files;
        share->FolderDescriptor = folderDescriptor;
        const std::size_t helpers = std::min(statThreads_->ThreadCount(), share->Chunks - 1);
        for (std::size_t helper = 0; helper < helpers; ++helper)
            statThreads_->Post([share](StatThread&) { share->Work(); });
        share->Work();
        share->WaitAll();
    }
    if (files.empty()) return;
    std::erase_if(level.Entries, [](const Entry& entry) { return !entry.Keep; });
}

bool FolderWalker::WalkFirst(WalkStep& step) {
    step.Path.clear();
    currentFolder_ = filter_.Root;
    depth_ = 0;
    ++folderChanges_;
    if (levels_.empty()) levels_.emplace_back();
    levels_[0].ParentLength = 0;
    walking_ = ReadListing(levels_[0], filter_.Root.c_str(), 0);
    if (!walking_) return false;
    Level& root = levels_[0];
    if (root.Next < root.Entries.size()) HandleEntry(root.Entries[root.Next++], step);
    return true;
}

bool FolderWalker::WalkNext(WalkStep& step) {
    step.Path.clear();
    if (!walking_) return false;
    Level& level = levels_[depth_];
    if (level.Next < level.Entries.size()) {
        HandleEntry(level.Entries[level.Next++], step);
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
    step.Size = entry.Size;
    step.ModificationTime = entry.ModificationTime;
}

void FolderWalker::EnterFolder(std::string_view name) {
    // The name lives in the parent level's buffer, which may move when a level is added: copy it first.
    const std::size_t parentLength = currentFolder_.size();
    currentFolder_.append(name);
    currentFolder_.push_back('/');
    ++depth_;
    ++folderChanges_;
    if (levels_.size() <= depth_) levels_.emplace_back();
    Level& level = levels_[depth_];
    level.ParentLength = parentLength;
    // Opened without the trailing "/" so that O_NOFOLLOW refuses a folder swapped for a link meanwhile.
    currentFolder_.back() = '\0';
    const bool opened = ReadListing(level, currentFolder_.c_str(), O_NOFOLLOW);
    currentFolder_.back() = '/';
    // A folder that cannot be listed is left at once, as if it were empty.
    if (!opened) level.Empty = true;
}

void FolderWalker::LeaveFolder() {
    Level& level = levels_[depth_];
    currentFolder_.resize(level.ParentLength);
    level.Entries.clear();
    level.Names.clear();
    level.Next = 0;
    --depth_;
    ++folderChanges_;
}

bool FolderWalker::IsCurrentFolderEmpty() const {
    return levels_.empty() || levels_[depth_].Empty;
}

bool FolderWalker::IsFolderEmpty(const std::string& folder, bool skipHidden) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return true;
    DIR* listing = ::fdopendir(descriptor);
    if (listing == nullptr) {
        ::close(descriptor);
        return true;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(::dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = EntryTypeOf(status.st_mode);
            if (type == DT_UNKNOWN) type = DT_FIFO;  // any special file makes the folder non-empty
        }
        if (!CountsAsFolderContent(name, type == DT_DIR, skipHidden)) continue;
        empty = false;
        break;
    }
    ::closedir(listing);
    return empty;
}

}  // namespace vantro
