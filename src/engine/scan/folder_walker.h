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
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/worker_pool.h"
#include "engine/layer_names.h"
#include "engine/scan/exclude_patterns.h"
#include "engine/scan/folder_identities.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"

namespace vantro::engine::scan {

// The options of one walk.
struct ScanFilter {
    bool Recurse = true;
    std::string Root;                   // ends with "/"
    std::string NameFilter = "*";       // "*" or a text the file name must contain (no wildcards)
    std::string ExtensionFilter = "*";  // "*" or a list such as ".jpg;.png"
    bool SkipHidden = false;            // files whose names begin with "." are left out
    // The root as the run opened it; without one the walk opens Root itself.
    std::shared_ptr<const fs::FolderHandle> RootFolder;
    // A folder that must not be met inside this tree (the other root, which a bind mount can put here).
    std::optional<EntryIdentity> ForbiddenFolder;
    // Entries left out of the walk; an excluded folder is never opened. Null: none.
    std::shared_ptr<const ExcludePatterns> Exclude;
    // Keep the identity of every folder entered (Identities), to compare the walk with another.
    bool KeepFolderIdentities = false;
};

enum class WalkProblem : std::uint8_t {
    None,
    CannotRead,
    ForbiddenFolder,
    TemporaryCopy,
    SpecialEntry,
    KindChanged,
};

// What one walk step yields. Path is empty when the step delivered no file. A step with a Problem
// delivers no file but says what could not be read (Error), that the forbidden folder was met, where
// a temporary copy of ours lies, which entry was left out for being neither file, link nor folder
// (Error.Path, and Special), or which entry was listed as one kind and looked at as another
// (Error.Path, ListedKind, and Kind and Special as seen); those are never entries of the tree.
struct WalkStep {
    std::string Path;
    EntryKind Kind = EntryKind::File;
    EntryKind ListedKind = EntryKind::Missing;
    std::int64_t Size = 0;
    FileTime ModificationTime;
    WalkProblem Problem = WalkProblem::None;
    OsError Error;
    SpecialKind Special = SpecialKind::None;
};

// A ScanFilter's texts lower-cased once, for the acceptance test of every entry.
struct LoweredScanFilter {
    bool FilterNames = false;
    bool FilterExtensions = false;
    std::string Name;
    std::string Extensions;
    bool SkipHidden = false;
};

// Whether a file name passes the filter's name rules: hidden names never do, the extension must be
// the first occurrence in the list and a whole entry of it, the name filter must occur in the name.
// Only ASCII letters are folded.
[[nodiscard]] bool PassesAcceptanceTest(std::string_view name, const ScanFilter& filter);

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

// A depth-first walk over one folder tree that delivers one file per step. Each folder is opened by
// name from the folder above it, never through a link, and held while the walk is below it, so no
// path is looked up again and trees of any depth are walked; its listing is read completely when the
// walk enters it, and memory holds one folder's entries per level. Links are delivered as entries of
// their own and never entered; FIFOs, sockets and devices are never delivered, but said in a step.
// The system's own names at the root (lost+found, .Trash) are never seen. A folder that cannot be
// opened or listed, or an entry that cannot be looked at, is a step with its error; an entry whose
// kind is not what the listing said (a file that is a folder when looked at, a folder that is a link
// when opened) is a step that says both; the walk goes on, never below such an entry.
// The next few folders in walk order are read ahead on the readers' threads, each opened the same
// way from its held parent; the steps come out as a walk reading one folder at a time gives them.
class FolderWalker {
public:
    FolderWalker();
    explicit FolderWalker(ScanFilter filter);
    ~FolderWalker();
    FolderWalker(FolderWalker&&) noexcept;
    FolderWalker& operator=(FolderWalker&&) noexcept;

    void Configure(ScanFilter filter);
    // The threads that read ahead; without this call a walk that recurses starts readers of its own.
    void UseReaders(std::shared_ptr<FolderReaders> readers, ReadPriority priority);

    // Starts at Root. False means Root cannot be listed and the walk delivers nothing; RootError says why.
    [[nodiscard]] bool WalkFirst(WalkStep& step);
    [[nodiscard]] const std::optional<OsError>& RootError() const { return rootError_; }
    // The next step; false when the walk is over.
    [[nodiscard]] bool WalkNext(WalkStep& step);
    // Lets go of what was read ahead and reads no more ahead: for a walk that is to end early. The
    // walk can still go on, reading each folder as it enters it.
    void StopReadingAhead();

    // The folder the walk is in, ending with "/".
    [[nodiscard]] const std::string& CurrentFolder() const { return currentFolder_; }
    // Grows each time CurrentFolder changes, so a caller can skip work while it stays the same.
    [[nodiscard]] std::uint64_t FolderChanges() const { return folderChanges_; }

    // The folders entered so far, the root first, when the filter keeps them.
    [[nodiscard]] const FolderIdentities& Identities() const { return identities_; }

    // IsFolderEmpty for CurrentFolder, answered from the listing read when the walk entered it.
    [[nodiscard]] bool IsCurrentFolderEmpty() const;

    // A folder is empty when it has no entries; while hidden names are skipped, also when every entry
    // is a folder whose name begins with "." (".git" counts as nothing). A folder that cannot be
    // listed counts as empty. For folders outside the trees.
    [[nodiscard]] static bool IsFolderEmpty(const std::string& folder, bool skipHidden);

private:
    struct Entry {
        std::uint32_t NameOffset = 0;
        std::uint32_t NameLength = 0;
        bool IsFolder = false;
        bool NeedsLook = false;            // a file whose size and date are still to be read
        bool Keep = true;                  // false for a file that vanished or turned out to be no file
        EntryKind Kind = EntryKind::File;  // as looked at, once looked at
        EntryKind ListedKind = EntryKind::File;
        SpecialKind Special = SpecialKind::None;
        std::int64_t Size = 0;
        FileTime ModificationTime;
        int LookError = 0;  // errno of a look that could not tell
    };
    struct FolderRead;
    // What reading one folder gave: its handle, listing and the reads begun for its subfolders.
    struct Listing {
        // Shared with the reads of its subfolders, which open them from it.
        std::shared_ptr<fs::FolderHandle> Folder;
        EntryIdentity Identity;
        std::string Names;  // each name followed by a NUL, so it can be handed to the system
        std::vector<Entry> Entries;
        bool Empty = true;
        // Where the folders are among Entries, and their reads ahead (null: not begun).
        std::vector<std::uint32_t> Subfolders;
        std::vector<std::shared_ptr<FolderRead>> Ahead;
        std::size_t NextSubfolder = 0;  // the first of Subfolders the walk has not entered

        [[nodiscard]] bool Held() const { return Folder && Folder->IsOpen(); }
        [[nodiscard]] std::string_view NameOf(const Entry& entry) const {
            return std::string_view(Names).substr(entry.NameOffset, entry.NameLength);
        }
    };
    struct Rules;
    struct Window;
    // The reading of one folder, on whichever thread does it.
    struct Reader;

    // One folder of the path from Root to CurrentFolder.
    struct Level {
        Listing Listed;
        std::size_t Next = 0;
        std::size_t ParentLength = 0;  // CurrentFolder's length in the parent
        bool Abandoned = false;        // could not be reached again: its remaining entries are not walked
        std::uint32_t IdentityIndex = FolderIdentities::kNoFolder;  // its number in Identities
    };

    // Opens the folder entered at depth from the one above it, freeing handles when the process has
    // none left.
    [[nodiscard]] Result<fs::FolderHandle> OpenLevel(std::size_t depth, std::string_view name, std::string_view shown);
    void FreeHandles(std::size_t keep);
    // Reaches the current level's folder again after it was let go; false when it is not the same.
    [[nodiscard]] bool ReachAgain();
    [[nodiscard]] std::string_view EnteredName(std::size_t depth) const;
    void EnterFolder(std::string_view name);
    // Reads the folder just entered on this thread: open, check, list, look at its files.
    void ReadEnteredFolder(Level& level);
    // Lists on this thread, trying again once handles are freed when the process had none left.
    void ListHere(Reader& reader);
    // The read ahead of the subfolder being entered, finished; null when there is none to use.
    [[nodiscard]] std::shared_ptr<FolderRead> TakeReadAhead(Listing& parent);
    void LeaveFolder();
    void HandleEntry(const Entry& entry, WalkStep& step);
    [[nodiscard]] bool TakeProblem(WalkStep& step);
    // Begins reads of the next folders in walk order, as far as the window allows.
    void ReadAhead();

    ScanFilter filter_;
    std::shared_ptr<const Rules> rules_;
    std::shared_ptr<FolderReaders> readers_;
    ReadPriority priority_ = ReadPriority::Now;
    std::shared_ptr<Window> window_;  // of the walk under way; null while nothing is read ahead

    std::string currentFolder_;
    std::vector<Level> levels_;
    std::size_t depth_ = 0;
    bool walking_ = false;
    std::uint64_t folderChanges_ = 0;
    std::optional<OsError> rootError_;
    std::deque<WalkStep> problems_;  // delivered before the walk goes on
    std::string enteredName_;
    FolderIdentities identities_;
};

}  // namespace vantro::engine::scan
