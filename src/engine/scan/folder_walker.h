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
#include "engine/scan/folder_identities.h"
#include "engine/scan/folder_readings.h"
#include "engine/scan/read_ahead.h"
#include "engine/scan/walk_filter.h"
#include "engine/scan/walk_step.h"
#include "fs/entry_info.h"
#include "fs/tree_access.h"

namespace vantro::engine::scan {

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
    // The reading of every folder listed so far, when the filter keeps them.
    [[nodiscard]] const FolderReadings& Readings() const { return readings_; }

    // The files and links of the folders entered so far that the filters left out (FilesLeftOut).
    [[nodiscard]] std::uint64_t FilesLeftOut() const { return filesLeftOut_; }

    // IsFolderEmpty for CurrentFolder, answered from the listing read when the walk entered it.
    [[nodiscard]] bool IsCurrentFolderEmpty() const;

    // A folder is empty when it has no entries; while hidden names are skipped, also when every entry
    // is a folder whose name begins with "." (".git" counts as nothing). A folder that cannot be
    // listed counts as empty. For folders outside the trees.
    [[nodiscard]] static bool IsFolderEmpty(const std::string& folder, bool skipHidden);

private:
    // One folder of the path from Root to CurrentFolder.
    struct Level {
        FolderListing Listed;
        std::size_t Next = 0;
        std::size_t ParentLength = 0;  // CurrentFolder's length in the parent
        bool Abandoned = false;        // could not be reached again: its remaining entries are not walked
        std::uint32_t IdentityIndex = FolderIdentities::kNoFolder;  // its number in Identities
    };

    // Opens the folder entered at depth from the one above it, freeing handles when the process has
    // none left.
    // The folder the walk begins in: Root, or Start below it.
    [[nodiscard]] Result<fs::FolderHandle> OpenStart() const;
    [[nodiscard]] Result<fs::FolderHandle> OpenLevel(std::size_t depth, std::string_view name, std::string_view shown);
    void FreeHandles(std::size_t keep);
    // Reaches the current level's folder again after it was let go; false when it is not the same.
    [[nodiscard]] bool ReachAgain();
    [[nodiscard]] std::string_view EnteredName(std::size_t depth) const;
    void EnterFolder(std::string_view name);
    // Reads the folder just entered on this thread: open, check, list, look at its files.
    void ReadEnteredFolder(Level& level);
    // Lists on this thread, trying again once handles are freed when the process had none left.
    void ListHere(FolderReader& reader);
    // The read ahead of the subfolder being entered, finished; null when there is none to use.
    [[nodiscard]] std::shared_ptr<FolderRead> TakeReadAhead(FolderListing& parent);
    void LeaveFolder();
    void HandleEntry(const ListingEntry& entry, WalkStep& step);
    [[nodiscard]] bool TakeProblem(WalkStep& step);
    // Begins reads of the next folders in walk order, as far as the window allows.
    void ReadAhead();

    ScanFilter filter_;
    std::shared_ptr<const ScanRules> rules_;
    std::shared_ptr<FolderReaders> readers_;
    ReadPriority priority_ = ReadPriority::Now;
    std::shared_ptr<ReadWindow> window_;  // of the walk under way; null while nothing is read ahead

    std::string currentFolder_;
    std::vector<Level> levels_;
    std::size_t depth_ = 0;
    bool walking_ = false;
    std::uint64_t folderChanges_ = 0;
    std::optional<OsError> rootError_;
    std::deque<WalkStep> problems_;  // delivered before the walk goes on
    std::string enteredName_;
    FolderIdentities identities_;
    std::uint64_t filesLeftOut_ = 0;
    FolderReadings readings_;
};

}  // namespace vantro::engine::scan
