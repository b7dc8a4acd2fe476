#include "engine/plan/attribute_rule.h"

namespace vantro::engine::plan {

namespace {

constexpr unsigned kSetUser = 04000;
constexpr unsigned kSetGroup = 02000;

bool TimeDiffers(RowKind kind, FileTime source, FileTime destination) {
    if (kind == RowKind::Folder) return source != destination;
    return source.Seconds == destination.Seconds && source.Nanoseconds != destination.Nanoseconds;
}

}  // namespace

AttributeSet AttributesDiffering(RowKind kind, const AttributeSide& source, const AttributeSide& destination,
                                 const AttributeOptions& options) {
    const KeptAttributes& kept = options.Keeping.FileSystem;
    const RunPrivileges& run = options.Keeping.Privileges;
    const EntryAttributes& from = source.Attributes;
    const EntryAttributes& to = destination.Attributes;
    AttributeSet differs = 0;
    if (options.KeepAttributes) {
        const bool userKept = kept.Owner && (run.Root || from.Owner == run.User);
        const bool groupKept = kept.Group && run.MayGiveGroup(from.Group);
        if (kind != RowKind::Link && kept.Mode) {
            unsigned bits = 07777;
            if (!userKept) bits &= ~kSetUser;
            if (!groupKept) bits &= ~kSetGroup;
            if (((from.Mode ^ to.Mode) & bits) != 0) differs |= Bit(AttributeKind::Mode);
        }
        const bool ownerDiffers = run.Root && kept.Owner && from.Owner != to.Owner;
        if (ownerDiffers || (groupKept && from.Group != to.Group)) differs |= Bit(AttributeKind::Owner);
        if (kept.Time && TimeDiffers(kind, source.ModificationTime, destination.ModificationTime))
            differs |= Bit(AttributeKind::Time);
    }
    if (options.KeepXattrs && kept.Xattrs && from.XattrsRead && to.XattrsRead &&
        (from.HasXattrs != to.HasXattrs || from.XattrDigest != to.XattrDigest))
        differs |= Bit(AttributeKind::Xattrs);
    return differs;
}

}  // namespace vantro::engine::plan
