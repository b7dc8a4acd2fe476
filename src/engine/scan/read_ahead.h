#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/worker_pool.h"
#include "engine/entry_attributes.h"
#include "engine/layer_names.h"
#include "engine/scan/folder_readings.h"
#include "engine/scan/walk_filter.h"
#include "engine/scan/walk_step.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"

// Reading folders for a walk, on the walk's thread or ahead of it on reader threads: each folder opened
// by name from its held parent, checked, listed and its files looked at, exactly as the walk would on
// entering it. The walk (folder_walker.h) decides what is read and takes the listings in walk order.
namespace vantro::engine::scan {

// Which walk's folders a reader thread takes first: the one whose steps are awaited now goes before
// one walked ahead for later.
enum class ReadPriority : std::uint8_t { Now, Later };

// Threads that read folders ahead of the walks using them (open, list, look at the files), so one
// set serves both sides of a scan. Idle threads sleep. With none, each walk reads its folders itself.
class FolderReaders {
public:
    explicit FolderReaders(std::size_t threads);
    ~FolderReaders();
    FolderReaders(const FolderReaders&) = delete;
    FolderReaders& operator=(const FolderReaders&) = delete;

    [[nodiscard]] std::size_t ThreadCount() const;
    // True when no task waits for a thread, so work split up now would be taken at once.
    [[nodiscard]] bool NothingQueued() const;
    // Runs task on the next free thread, after the tasks of higher priority queued before it; with
    // no threads, at once.
    void Post(std::function<void()> task, ReadPriority priority);

    // One per core this process may run on, up to a few: more would only take turns.
    [[nodiscard]] static std::shared_ptr<FolderReaders> ForThisMachine();

private:
    [[nodiscard]] std::function<void()> TakeNext();

    struct Thread {};
    std::mutex mutex_;
    std::deque<std::function<void()>> now_;
    std::deque<std::function<void()>> later_;
    std::atomic<std::size_t> queued_{0};
    std::unique_ptr<WorkerPool<Thread>> pool_;  // last: its end runs what is still queued
};

// How far a walk reads ahead: folders begun and not yet entered, and the entries read for them. Each
// such folder holds a handle, so this also bounds the handles a walk holds beyond its own path.
constexpr std::size_t kMostFoldersAhead = 32;
constexpr std::size_t kMostEntriesAhead = 8192;

// EMFILE or ENFILE: the process or the system has no handle left, and one freed may let it go on.
[[nodiscard]] bool OutOfHandles(int code);

enum class ReadState : std::uint8_t { Queued, Running, Done };
enum class AtRoot : std::uint8_t { No, Yes };

// A step that delivers no file but says what went wrong.
[[nodiscard]] WalkStep ProblemStep(WalkProblem problem, OsError error, SpecialKind special = SpecialKind::None);

// A walk's filter, with its texts lowered once, shared by the walk and its reads.
struct ScanRules {
    ScanFilter Filter;
    LoweredScanFilter Lowered;
};

// One entry of a folder's listing.
struct ListingEntry {
    std::uint32_t NameOffset = 0;
    std::uint32_t NameLength = 0;
    bool IsFolder = false;
    bool NeedsLook = false;            // a file whose size and date are still to be read
    bool Keep = true;                  // false for a file that vanished or turned out to be no file
    bool Linked = false;               // a file with more than one name: Identity tells which
    EntryKind Kind = EntryKind::File;  // as looked at, once looked at
    EntryKind ListedKind = EntryKind::File;
    SpecialKind Special = SpecialKind::None;
    std::int64_t Size = 0;
    FileTime ModificationTime;
    EntryAttributes Attributes;
    int LookError = 0;  // errno of a look that could not tell
    EntryIdentity Identity;
};

struct FolderRead;

// What reading one folder gave: its handle, listing and the reads begun for its subfolders.
struct FolderListing {
    // Shared with the reads of its subfolders, which open them from it.
    std::shared_ptr<fs::FolderHandle> Folder;
    EntryIdentity Identity;
    // The folder's own, looked at right before it was listed.
    FolderReading Reading;
    std::string Names;  // each name followed by a NUL, so it can be handed to the system
    std::vector<ListingEntry> Entries;
    bool Empty = true;
    bool ReadXattrs = false;  // the walk's ScanFilter::ReadXattrs, for whoever looks at the files
    // Files and links the name, extension, hidden and exclude filters left out: the folder still
    // holds them, though no row shows them.
    std::uint64_t FilesLeftOut = 0;
    // Where the folders are among Entries, and their reads ahead (null: not begun).
    std::vector<std::uint32_t> Subfolders;
    std::vector<std::shared_ptr<FolderRead>> Ahead;
    std::size_t NextSubfolder = 0;  // the first of Subfolders the walk has not entered

    [[nodiscard]] bool Held() const { return Folder && Folder->IsOpen(); }
    [[nodiscard]] std::string_view NameOf(const ListingEntry& entry) const {
        return std::string_view(Names).substr(entry.NameOffset, entry.NameLength);
    }
};

// What one walk has read ahead. Reads and the tasks that run them count themselves here.
struct ReadWindow {
    ReadWindow(std::shared_ptr<const ScanRules> rules, FolderReaders* readers, ReadPriority priority)
        : WalkRules(std::move(rules)), Readers(readers), Priority(priority) {}

    std::shared_ptr<const ScanRules> WalkRules;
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
struct FolderRead {
    FolderRead(std::shared_ptr<ReadWindow> owner, std::shared_ptr<fs::FolderHandle> parent, std::string_view name,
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

    std::shared_ptr<ReadWindow> Owner;
    std::atomic<ReadState> State{ReadState::Queued};
    std::shared_ptr<fs::FolderHandle> Parent;  // let go once the folder is open
    std::string Name;
    std::string Path;  // ends with "/"
    FolderListing Listed;
    std::deque<WalkStep> Problems;
    bool NoHandleLeft = false;  // nothing was read: the walk reads the folder itself
    std::size_t Counted = 0;    // entries counted in the window
};

// Reads one folder into a listing, its problems into a queue of steps, on any thread.
struct FolderReader {
    FolderReader(const ScanRules& rules, std::string_view path, AtRoot atRoot, FolderListing& out,
                 std::deque<WalkStep>& problems)
        : WalkRules(rules), Path(path), IsRoot(atRoot == AtRoot::Yes), Out(out), Problems(problems) {}

    const ScanRules& WalkRules;
    std::string_view Path;  // the folder's, ending with "/"
    bool IsRoot;
    FolderListing& Out;
    std::deque<WalkStep>& Problems;
    std::string Scratch;
    std::string ScratchPath;
    std::size_t Visited = 0;
    std::optional<bool> MountTop;

    static void Clear(FolderListing& listing);

    void AddProblem(WalkProblem problem, OsError error, SpecialKind special = SpecialKind::None);

    // An entry of this folder that is no longer the kind it was listed as: said, never walked.
    void AddKindChange(std::string_view name, EntryKind listed, const EntryInfo& seen);

    // The subfolder name of this folder's parent could not be opened: gone, a file now, a kind
    // change, or an error.
    void AddOpenProblem(const fs::FolderHandle* parent, std::string_view name, OsError error);

    // The opened folder's identity, kept to know the folder again should it have to be reached a
    // second time. One with the forbidden identity is never walked: it is the other root, seen
    // through a mount.
    [[nodiscard]] bool Check();

    [[nodiscard]] Status List();

    // A listing refused for want of a handle before it gave anything can be tried again.
    [[nodiscard]] bool MayTryAgain(const Status& listed) const;

    // After the listing: its error, the files' sizes and dates, and where the folders are.
    void Finish(const Status& listed, FolderReaders* helpers);

    // Reads a folder ahead of the walk, on a reader thread, or on the walk's when it gets there first.
    static void Perform(FolderRead& read, FolderReaders* helpers);

    // The task of one read on a reader thread. A read the walk dropped or began itself is skipped.
    static void Run(const std::weak_ptr<FolderRead>& weak, ReadWindow& window);

    // Begins reads of the subfolders of listing not yet entered, in order, while the window has room;
    // a subfolder read already goes on with its own subfolders before the next one's.
    static void ScheduleAhead(FolderListing& listing, std::string_view path, const std::shared_ptr<ReadWindow>& window);

private:
    [[nodiscard]] bool IsExcluded(std::string_view name, bool isFolder);
    // A sub-folder that another walk listed already (ScanFilter::ListedFolders).
    [[nodiscard]] bool IsListedFolder(std::string_view name);

    // Whether a file or link passes the name filters; any other kind is said (when the filters
    // would take it) and never taken.
    [[nodiscard]] bool TakesNonFolder(std::string_view name, EntryKind kind, SpecialKind special);

    // A look at an entry the listing gave no kind for; false when it is not to be taken (it could not
    // be looked at, which is said, or it is gone).
    [[nodiscard]] bool LookAtUntyped(std::string_view name, EntryInfo& looked);

    // An entry named like our temporary copies: a file of the tree, unless a live run holds its lock
    // or the filters leave it out; then, and for any other kind, a step that says where it lies (a
    // destination's leftover of a killed run is removed by the sync).
    void TakeTemporaryName(std::string_view name, EntryKind kind, const EntryInfo* looked);
    // Whether another process holds the lock of the file name in this folder: a copy being written.
    [[nodiscard]] bool HeldByLiveRun(std::string_view name) const;

    // This folder, listed as name in parent, is a file now: a step that lists it as the file it is,
    // unless the filters leave it out. False when a look does not find a file.
    [[nodiscard]] bool TakeAsFile(const fs::FolderHandle& parent, std::string_view name);

    // A mount that begins inside the tree has its own lost+found and trash folders (the trash takes
    // what a run recycles there), as much the system's as a root's. Asked once per folder, and only
    // when such a name is met.
    [[nodiscard]] bool AtMountTop();

    // Whether the exclude patterns, or for a file or link the name filters, leave the entry out; a file
    // or link left out is counted (FilesLeftOut).
    [[nodiscard]] bool LeftOut(std::string_view name, EntryKind kind);

    // One entry of the listing: kept, reported as a problem, or left out by the filters.
    void Take(const fs::ListedEntry& listed);

    void Append(std::string_view name, EntryKind kind, const EntryInfo* looked);

    struct StatShare;

    // Reads size and date of the files listed, sharing a large folder with idle reader threads.
    void LookAtFiles(FolderReaders* helpers);
};

}  // namespace vantro::engine::scan
