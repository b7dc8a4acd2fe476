#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
};

// What one walk step yields. Path is empty when the step delivered no file.
struct WalkStep {
    std::string Path;
    std::int64_t Size = 0;
    struct timespec ModificationTime {};
};

// A ScanFilter's texts lower-cased once, for the acceptance test of every entry.
struct LoweredScanFilter {
    bool FilterNames = false;
    bool FilterExtensions = false;
    std::string Name;
    std::string Extensions;
    bool SkipHidden = false;
};

// Whether a file name passes the filter's name rules: hidden names fail while SkipHidden is on, the
// extension must be the first occurrence in the list and a whole entry of it, the name filter must
// occur in the name.
// Only ASCII letters are folded.
[[nodiscard]] bool PassesAcceptanceTest(std::string_view name, const ScanFilter& filter);

// A depth-first walk over one folder tree that delivers one file per step. Each folder's listing is
// read completely when the walk enters it and closed at once, so the walk holds one open listing at a
// time whatever the depth, and memory holds one folder's entries per level. Links are delivered as
// entries of their own and never entered; FIFOs, sockets and devices are never delivered, but noted
// for the caller's warnings. The system's own names at the root (lost+found, .Trash) are never seen.
class FolderWalker {
public:
    FolderWalker();
    explicit FolderWalker(ScanFilter filter);
    ~FolderWalker();
    FolderWalker(FolderWalker&&) noexcept;
    FolderWalker& operator=(FolderWalker&&) noexcept;

    void Configure(ScanFilter filter);

    // Starts at Root. False means Root cannot be listed and the walk delivers nothing.
    [[nodiscard]] bool WalkFirst(WalkStep& step);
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
    // listed counts as empty.
    [[nodiscard]] static bool IsFolderEmpty(const std::string& folder, bool skipHidden);

    // An entry left out because it is neither file, link nor folder.
    struct SkippedSpecialEntry {
        std::string Path;
        std::string_view Kind;  // as SpecialEntryKind tells it
    };
    // Moves the entries noted since the last call to the end of out.
    void MoveSkippedSpecialEntries(std::vector<SkippedSpecialEntry>& out) {
        if (!skippedSpecials_.empty()) MoveSkippedSpecialEntriesOut(out);
    }

private:
    struct Entry {
        std::uint32_t NameOffset = 0;
        std::uint32_t NameLength = 0;
        bool IsFolder = false;
        bool NeedsLook = false;  // a file whose size and date are still to be read
        bool Keep = true;        // false for a file that vanished or turned out to be no file
        std::int64_t Size = 0;
        struct timespec ModificationTime {};
    };
    // One folder of the path from Root to CurrentFolder. Levels are reused, so their buffers are too.
    struct Level {
        std::string Names;  // each name followed by a NUL, so it can be handed to the system
        std::vector<Entry> Entries;
        std::size_t Next = 0;
        std::size_t ParentLength = 0;  // CurrentFolder's length in the parent
        bool Empty = true;
    };

    // Fills level from the listing of path; false when it cannot be opened.
    [[nodiscard]] bool ReadListing(Level& level, const char* path, int openFlags);
    void EnterFolder(std::string_view name);
    void LeaveFolder();
    void HandleEntry(const Entry& entry, WalkStep& step);
    // Reads size and date of the files listed in level, on the stat threads for a large folder.
    void LookAtFiles(Level& level, int folderDescriptor);
    // Notes an entry of folderPath (with or without its trailing "/") that is no file, link or folder.
    void NoteSpecialEntry(std::string_view folderPath, std::string_view name, unsigned char direntType);
    void MoveSkippedSpecialEntriesOut(std::vector<SkippedSpecialEntry>& out);

    struct StatThread {};
    struct StatShare;

    ScanFilter filter_;
    LoweredScanFilter lowered_;
    std::string scratch_;

    std::string currentFolder_;
    std::vector<Level> levels_;
    std::size_t depth_ = 0;
    bool walking_ = false;
    std::uint64_t folderChanges_ = 0;
    // Started for the first large folder; one file system call per file is most of a scan's time.
    std::unique_ptr<WorkerPool<StatThread>> statThreads_;
    std::vector<SkippedSpecialEntry> skippedSpecials_;
};

}  // namespace vantro
