#pragma once

#include "engine/entry_attributes.h"
#include "engine/folder_catalogue.h"
#include "engine/layer_names.h"
#include "engine/plan/attribute_keeping.h"
#include "engine/plan/attribute_update.h"
#include "fs/file_time.h"

namespace vantro::engine::plan {

// One side's entry as the attribute rule sees it.
struct AttributeSide {
    EntryAttributes Attributes;
    FileTime ModificationTime;
};

struct AttributeOptions {
    bool KeepAttributes = false;  // mode, owner and group, times
    bool KeepXattrs = false;
    AttributeKeeping Keeping;
};

// What differs between two entries of the same kind, present on both sides, whose content counts as
// equal: the 07777 bits (not for links, which Linux keeps none of; set-user and set-group bits only
// where the owner or group they refer to is kept), owner and group where the run may set them, the
// time where it differs only below the second (files and links: a larger difference is the date
// rule's, never an attribute update) or at all (folders), and the extended attributes where both
// sides' were read. Nothing the destination cannot keep.
[[nodiscard]] AttributeSet AttributesDiffering(RowKind kind, const AttributeSide& source,
                                               const AttributeSide& destination, const AttributeOptions& options);

}  // namespace vantro::engine::plan
