#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "engine/layer_names.h"
#include "fs/extended_attributes.h"
#include "fs/tree_access.h"

namespace vantro::engine {

// What of an entry besides its content and time the mirror keeps, as a scan or a look saw it: the
// 07777 bits, owner and group, and whether it has extended attributes, with a digest of their names
// and values (only where they were read).
struct EntryAttributes {
    std::uint16_t Mode = 0;
    std::uint32_t Owner = 0;
    std::uint32_t Group = 0;
    bool XattrsRead = false;
    bool HasXattrs = false;
    std::uint64_t XattrDigest = 0;  // 0 where there are none

    bool operator==(const EntryAttributes&) const = default;

    [[nodiscard]] static EntryAttributes Of(const EntryInfo& info) {
        EntryAttributes attributes;
        attributes.Mode = static_cast<std::uint16_t>(info.Permissions & 07777);
        attributes.Owner = info.Owner;
        attributes.Group = info.Group;
        return attributes;
    }
};

// A 64-bit digest of names and values, each framed by its length, so two lists differ in it wherever
// they differ (but for a collision).
[[nodiscard]] std::uint64_t XattrDigestOf(const fs::ExtendedAttributes& attributes);

// The extended attributes of name in parent (a link's own) into attributes: one list call, and their
// values read only where there are some.
// A file just seen as one (file) may be listed on a descriptor of its own where that is cheaper.
[[nodiscard]] Status ReadXattrsInto(const fs::FolderHandle& parent, std::string_view name, std::string_view shownPath,
                                    EntryAttributes& attributes, bool file = false);
// The same for a held folder itself (a root).
[[nodiscard]] Status ReadFolderXattrsInto(const fs::FolderHandle& folder, std::string_view shownPath,
                                          EntryAttributes& attributes);

}  // namespace vantro::engine
