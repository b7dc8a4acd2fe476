#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer_names.h"
#include "fs/entry_info.h"

namespace vantro::engine::scan {

// The folders one walk entered, each by its identity (device and inode) and where it lies, so that
// two walks can be compared for a folder both met: a mount can show one folder in both trees, and
// no path tells. Folders only, never files; each keeps its own name and the number of the folder
// above it, not a whole path.
class FolderIdentities {
public:
    static constexpr std::uint32_t kNoFolder = UINT32_MAX;

    void Clear();
    // The walk's root comes first (parent kNoFolder, no name); each folder after the one above it.
    // Gives the folder's number.
    std::uint32_t Add(EntryIdentity identity, std::uint32_t parent, std::string_view name);

    [[nodiscard]] std::size_t Count() const { return folders_.size(); }
    [[nodiscard]] const EntryIdentity& IdentityOf(std::uint32_t folder) const { return folders_[folder].Identity; }
    // Below the root, each name followed by "/"; "" for the root.
    [[nodiscard]] std::string RelativePathOf(std::uint32_t folder) const;

private:
    struct Folder {
        EntryIdentity Identity;
        std::uint64_t NameOffset = 0;
        std::uint32_t NameLength = 0;
        std::uint32_t Parent = kNoFolder;
    };
    std::vector<Folder> folders_;
    std::string names_;
};

// Where a walk meets the other side: one of its folders that is a folder of the other walk (Other) or
// one of the folders above the other root (Other empty).
struct FolderMeeting {
    std::uint32_t Folder = 0;
    std::optional<std::uint32_t> Other;
};

// The first folder of walked, in its walk order, that is also one of other's or of aboveOther.
// Folders without an identity (inode 0) never meet.
[[nodiscard]] std::optional<FolderMeeting> FirstMeeting(const FolderIdentities& walked, const FolderIdentities& other,
                                                        std::span<const EntryIdentity> aboveOther);

}  // namespace vantro::engine::scan
