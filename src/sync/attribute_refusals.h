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

namespace vantro {

// What a copy keeps of its source besides the content.
enum class KeptAttribute { Owner, Permissions, Times };

// The answers of a file system that cannot keep an attribute at all (FAT has no owners or permission
// bits; through FUSE it answers chmod with ENOSYS). The copy is still good without it.
[[nodiscard]] bool IsAttributeRefusal(int code);

// The attributes the destination's file systems refused during one copy phase, noted from the copy
// threads and said once per file system, not once per file.
class AttributeRefusals {
public:
    // Keeps the first reason per file system and attribute, and the path it was first met at.
    void Note(std::uint64_t device, KeptAttribute attribute, const OsError& error, std::string_view shownPath);
    // One warning line per file system, in the order they were met.
    [[nodiscard]] std::vector<std::string> WarningLines() const;

private:
    struct FileSystem {
        std::uint64_t Device = 0;
        std::string FirstPath;
        std::array<std::optional<OsError>, 3> Reasons;
    };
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
// copy just renamed into place gets the source's times again, by name, where it lost them.
[[nodiscard]] Status KeepTimesAfterRename(const EntryInfo& source, const EntryPlace& placed,
                                          AttributeRefusals* refusals);

}  // namespace vantro
