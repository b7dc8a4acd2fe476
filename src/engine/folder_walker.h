#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "engine/exclude_patterns.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"

namespace vantro {

template <typename Context>
class WorkerPool;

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
};

enum class WalkProblem : std::uint8_t { None, CannotRead, ForbiddenFolder, TemporaryCopy, SpecialEntry };

// What one walk step yields. Path is empty when the step delivered no file. A step with a Problem
// delivers no file but says what could not be read (Error), that the forbidden folder was met, where
// a temporary copy of ours lies, or which entry was left out for being neither file, link nor folder
// (Error.Path, and Special); those are never entries of the tree.
struct WalkStep {
    std::string Path;
    EntryKind Kind = EntryKind::File;
    std::int64_t Size = 0;
    std::int64_t ModificationTime = 0;  // nanoseconds since the epoch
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

// A depth-first walk over one folder tree that delivers one file per step. Each folder is opened by
// name from the folder above it, never through a link, and held while the walk is below it, so no
// path is looked up again and trees of any depth are walked; its listing is read completely when the
// walk enters it, and memory holds one folder's entries per level. Links are delivered as entries of
// their own and never entered; FIFOs, sockets and devices are never delivered, but said in a step.
// The system's own names at the root (lost+found, .Trash) are never seen. A folder that cannot be
// opened or listed, or an entry that cannot be looked at, is a step with its error; the walk goes on.
class FolderWalker {
public:
    FolderWalker();
    explicit FolderWalker(ScanFilter filter);
    ~FolderWalker();
    FolderWalker(FolderWalker&&) noexcept;
    FolderWalker& operator=(FolderWalker&&) noexcept;

    void Configure(ScanFilter filter);

    // Starts at Root. False means Root cannot be listed and the walk delivers nothing; RootError says why.
    [[nodiscard]] bool WalkFirst(WalkStep& step);
    [[nodiscard]] const std::optional<OsError>& RootError() const { return rootError_; }
    // The next step; false when the walk is over.
    [[nodiscard]] bool WalkNext(WalkStep& step);

    // The folder the walk is in, ending with "/".
    [[nodiscard]] const std::string& CurrentFolder() const { return currentFolder_; }
    // Grows each time CurrentFolder changes, so a caller can skip work while it stays the same.
    [[nodiscard]] std::uint64_t FolderChanges() const { return folderChanges_; }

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
        bool NeedsLook = false;  // a file whose size and date are still to be read
        bool Keep = true;        // false for a file that vanished or turned out to be no file
        EntryKind Kind = EntryKind::File;
        std::int64_t Size = 0;
        std::int64_t ModificationTime = 0;
        int LookError = 0;  // errno of a look that could not tell
    };
    // One folder of the path from Root to CurrentFolder. Levels are reused, so their buffers are too.
    struct Level {
        std::string Names;  // each name followed by a NUL, so it can be handed to the system
        std::vector<Entry> Entries;
        std::size_t Next = 0;
        std::size_t ParentLength = 0;  // CurrentFolder's length in the parent
        bool Empty = true;
        fs::FolderHandle Folder;  // may be let go while the walk is deeper, and reached again
        EntryIdentity Identity;
        bool Abandoned = false;  // could not be reached again: its remaining entries are not walked
    };

    // Fills level from the listing of its held folder; errors become pending steps.
    void ReadListing(Level& level);
    [[nodiscard]] Status ListLevel(Level& level);
    // One entry of the listing: kept in level, reported as a problem, or left out by the filters.
    void TakeListedEntry(Level& level, const fs::ListedEntry& listed);
    static void AppendEntry(Level& level, std::string_view name, EntryKind kind, const EntryInfo* looked);
    [[nodiscard]] bool CheckForbidden(Level& level);
    // Opens the folder entered at depth from the one above it, letting upper levels go when the
    // process has no handle left.
    [[nodiscard]] Result<fs::FolderHandle> OpenLevel(std::size_t depth, std::string_view name, std::string_view shown);
    void LetUpperLevelsGo();
    // Reaches the current level's folder again after it was let go; false when it is not the same.
    [[nodiscard]] bool ReachAgain();
    [[nodiscard]] std::string_view EnteredName(std::size_t depth) const;
    [[nodiscard]] bool IsExcluded(std::string_view name, bool isFolder);
    void AddProblem(WalkProblem problem, OsError error, SpecialKind special = SpecialKind::None);
    void EnterFolder(std::string_view name);
    void LeaveFolder();
    void HandleEntry(const Entry& entry, WalkStep& step);
    // Reads size and date of the files listed in level, on the stat threads for a large folder.
    void LookAtFiles(Level& level);
    [[nodiscard]] bool TakeProblem(WalkStep& step);

    struct StatThread {};
    struct StatShare;

    ScanFilter filter_;
    LoweredScanFilter lowered_;
    std::string scratch_;
    std::string scratchPath_;

    std::string currentFolder_;
    std::vector<Level> levels_;
    std::size_t depth_ = 0;
    bool walking_ = false;
    std::uint64_t folderChanges_ = 0;
    fs::FolderHandle ownRoot_;
    std::optional<OsError> rootError_;
    std::vector<WalkStep> problems_;  // delivered before the walk goes on
    // Started for the first large folder; one file system call per file is most of a scan's time.
    std::unique_ptr<WorkerPool<StatThread>> statThreads_;
};

}  // namespace vantro
