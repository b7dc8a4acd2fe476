#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "fs/tree_access.h"
#include "sync/layer_names.h"

namespace vantro::sync {

// What a copy keeps of its source besides the content; HardLinks: that several source names are one
// file (such a destination gets a copy per name).
enum class KeptAttribute { Owner, Permissions, Times, Xattrs, HardLinks };
inline constexpr std::size_t kKeptAttributeCount = 5;

// The answers of a file system that cannot keep an attribute at all (FAT has no owners or permission
// bits; through FUSE it answers chmod with ENOSYS). The copy is still good without it.
[[nodiscard]] bool IsAttributeRefusal(int code);

// What a file system could not keep of the copies: the first path it was met at and what was said.
struct KeptInPart {
    std::string Path;
    std::string Said;  // the line's words after "<path> - WARNING, "
};

// The attributes the destination's file systems refused during one copy phase, and the times they
// could not keep, noted from the copy threads and said once per file system, not once per file.
class AttributeRefusals {
public:
    // Keeps the first reason per file system and attribute, and the path it was first met at.
    void Note(std::uint64_t device, KeptAttribute attribute, const OsError& error, std::string_view shownPath);
    // A modification time the file system could not keep: kept is the one it holds instead. The first
    // per file system is kept.
    void NoteMovedTime(std::uint64_t device, FileTime wanted, FileTime kept, std::string_view shownPath);
    // Whether the file system keeps FAT's range of times only, by its mount type; asked once each.
    [[nodiscard]] bool KeepsFatRange(std::uint64_t device);
    // Each kind of set is read back once per file system: true for the first asker only.
    [[nodiscard]] bool ReadBackFirst(std::uint64_t device, KeptAttribute attribute);
    // The file system took a set without an error but does not hold it afterwards.
    void NoteNotKept(std::uint64_t device, KeptAttribute attribute, std::string_view shownPath);
    // Refused or not kept there: the rest of the run sets it there no more.
    [[nodiscard]] bool Unable(std::uint64_t device, KeptAttribute attribute) const;
    // Per file system in the order they were met: one warning for its refusals, one for its times,
    // one for what it took but did not keep.
    [[nodiscard]] std::vector<KeptInPart> Warnings() const;
    // What no earlier call said, so a phase after another says only what is new of a file system.
    [[nodiscard]] std::vector<KeptInPart> NewWarnings();

private:
    struct MovedTime {
        std::string Path;
        FileTime Wanted;
        FileTime Kept;
    };
    struct FileSystem {
        std::uint64_t Device = 0;
        std::string FirstPath;
        std::array<std::optional<OsError>, kKeptAttributeCount> Reasons;
        std::optional<MovedTime> Moved;
        std::optional<bool> FatRange;
        std::array<bool, kKeptAttributeCount> ReadBack{};
        std::array<bool, kKeptAttributeCount> NotKept{};
        std::string NotKeptPath;
        // What NewWarnings said already.
        std::array<bool, kKeptAttributeCount> SaidRefused{};
        std::array<bool, kKeptAttributeCount> SaidNotKept{};
        bool SaidMoved = false;
    };
    // The warnings of one file system for what the masks leave out.
    [[nodiscard]] static std::vector<KeptInPart> WarningsOf(const FileSystem& fileSystem,
                                                            const std::array<bool, kKeptAttributeCount>& refusedSaid,
                                                            const std::array<bool, kKeptAttributeCount>& notKeptSaid,
                                                            bool movedSaid);
    [[nodiscard]] const FileSystem* Found(std::uint64_t device) const;
    FileSystem& Find(std::uint64_t device);

    mutable std::mutex mutex_;
    std::vector<FileSystem> fileSystems_;
};

// The outcome of keeping an attribute of the copy open as file (or of the entry name in folder): a
// refusal is noted (when refusals is given) and the copy goes on; another failure stays the copy's.
[[nodiscard]] Status KeptOrRefused(Status attempt, KeptAttribute attribute, const fs::FileHandle& file,
                                   std::string_view shownPath, AttributeRefusals* refusals);
[[nodiscard]] Status KeptOrRefused(Status attempt, KeptAttribute attribute, const fs::FolderHandle& folder,
                                   std::string_view shownPath, AttributeRefusals* refusals);

struct EntryPlace;

// Some file systems (FAT through FUSE) give an entry a new modification time when it is renamed: the
// copy just renamed into place gets the source's times again, by name, where it lost them. A time the
// file system cannot keep (FAT before 1980 or after 2107, which FUSE drivers wrap around; ext4 past
// 2446) is set as near as it can keep it, and noted as moved.
[[nodiscard]] Status KeepTimesAfterRename(const EntryInfo& source, const EntryPlace& placed,
                                          AttributeRefusals* refusals);

}  // namespace vantro::sync
