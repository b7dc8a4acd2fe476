#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_attributes.h"
#include "engine/layer_names.h"
#include "fs/entry_info.h"
#include "fs/file_time.h"

namespace vantro::engine::scan {

// A folder as the walk looked at it right before listing it. Any entry made, removed or renamed in
// the folder after that moves its modification and change times, so the same reading later says the
// listing still holds (within the file system's clock tick). The same look gives the folder's own
// mode, owner and group, and, where the walk reads them, its extended attributes' digest: a change
// to any of them moves the change time too, so a folder that reads the same still has them.
struct FolderReading {
    EntryIdentity Identity;
    FileTime ModificationTime;
    FileTime ChangeTime;
    EntryAttributes Attributes;

    bool operator==(const FolderReading&) const = default;

    [[nodiscard]] static FolderReading Of(const EntryInfo& info) {
        return {info.Identity, info.ModificationTime, info.ChangeTime, EntryAttributes::Of(info)};
    }
    // Whether a look now finds the folder as it was read; a look reads no extended attributes.
    [[nodiscard]] bool ReadsAs(const EntryInfo& now) const {
        const FolderReading looked = Of(now);
        return Identity == looked.Identity && ModificationTime == looked.ModificationTime &&
               ChangeTime == looked.ChangeTime && Attributes.Mode == looked.Attributes.Mode &&
               Attributes.Owner == looked.Attributes.Owner && Attributes.Group == looked.Attributes.Group;
    }
};

// Every folder a walk listed, by its path below the root without a trailing "/" ("" for the root),
// in the order listed. Kept in two buffers that grow by doubling, not as one allocation per folder:
// the walk's thread makes them, and they live on through the comparison.
class FolderReadings {
public:
    void Clear() {
        entries_.clear();
        paths_.clear();
    }
    void Add(std::string_view folder, const FolderReading& reading) {
        entries_.push_back({reading, paths_.size(), static_cast<std::uint32_t>(folder.size())});
        paths_.append(folder);
    }
    [[nodiscard]] std::size_t Count() const { return entries_.size(); }
    [[nodiscard]] std::string_view FolderOf(std::size_t index) const {
        return std::string_view(paths_).substr(entries_[index].Offset, entries_[index].Length);
    }
    [[nodiscard]] const FolderReading& ReadingOf(std::size_t index) const { return entries_[index].Reading; }

private:
    struct Entry {
        FolderReading Reading;
        std::size_t Offset = 0;
        std::uint32_t Length = 0;
    };
    std::vector<Entry> entries_;
    std::string paths_;
};

}  // namespace vantro::engine::scan
