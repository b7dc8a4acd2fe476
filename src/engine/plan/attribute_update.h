#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/folder_catalogue.h"
#include "engine/layer_names.h"
#include "fs/file_time.h"

namespace vantro::engine::plan {

// What of an entry besides its content differs between the two sides. A set of them is a bit mask.
enum class AttributeKind : std::uint8_t {
    Mode = 1,    // the 07777 bits
    Owner = 2,   // owner or group
    Time = 4,    // the modification time, where it differs below the second (folders: at all)
    Xattrs = 8,  // extended attributes, ACLs and capabilities among them
    Links = 16,  // the destination does not link the names the source links
};
using AttributeSet = std::uint8_t;

[[nodiscard]] constexpr AttributeSet Bit(AttributeKind kind) {
    return static_cast<AttributeSet>(kind);
}
[[nodiscard]] constexpr bool Has(AttributeSet set, AttributeKind kind) {
    return (set & Bit(kind)) != 0;
}

// The words reports use for each kind ("mode", "owner", "time", "xattrs", "links").
[[nodiscard]] constexpr std::string_view AttributeWord(AttributeKind kind) {
    switch (kind) {
        case AttributeKind::Mode:
            return "mode";
        case AttributeKind::Owner:
            return "owner";
        case AttributeKind::Time:
            return "time";
        case AttributeKind::Xattrs:
            return "xattrs";
        case AttributeKind::Links:
            return "links";
    }
    return "";
}

// An entry on both sides whose content counts as equal but whose attributes differ: planned beside
// the marks, carried out after the copies and deletions. The two entries as the comparison saw them
// are kept so the update can look again first: an entry that changed since is copied instead.
struct AttributeUpdate {
    std::string RelativePath;  // as in the catalogues
    RowKind Kind = RowKind::File;
    AttributeSet Differs = 0;
    std::int64_t SourceSize = 0;
    FileTime SourceTime;
    std::int64_t DestinationSize = 0;
    FileTime DestinationTime;
};

}  // namespace vantro::engine::plan
