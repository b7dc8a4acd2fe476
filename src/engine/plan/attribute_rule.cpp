/*
 * Compares the attributes of a source and a destination entry and returns the differing kinds as a
 * bit set. AttributesDiffering applies the user's options, then leaves mode, owner, group and time
 * to one helper and extended attributes to another. What the file system or the run's privileges
 * cannot reproduce is left out, since it would differ again on every run.
 */
#include "engine/plan/attribute_rule.h"

namespace vantro::engine::plan {

namespace {

constexpr unsigned kSetUser = 04000;
constexpr unsigned kSetGroup = 02000;

bool TimeDiffers(RowKind kind, FileTime source, FileTime destination) {
    if (kind == RowKind::Folder) return source != destination;
    // Apart from folders, only a difference within the same second counts: 10.2 s against 10.7 s
    // differs, 10.9 s against 11.1 s does not.
    return source.Seconds == destination.Seconds && source.Nanoseconds != destination.Nanoseconds;
}

// Mode, owner and group, and the time.
AttributeSet OwnAttributesDiffering(RowKind kind, const AttributeSide& source, const AttributeSide& destination,
                                    const AttributeKeeping& keeping) {
    const KeptAttributes& kept = keeping.FileSystem;
    const RunPrivileges& run = keeping.Privileges;
    const EntryAttributes& from = source.Attributes;
    const EntryAttributes& to = destination.Attributes;
    const bool userKept = kept.Owner && (run.Root || from.Owner == run.User);
    const bool groupKept = kept.Group && run.MayGiveGroup(from.Group);
    AttributeSet differs = 0;
    if (kind != RowKind::Link && kept.Mode) {
        unsigned bits = 07777;
        // A set-user bit belongs with its owner, so it is ignored where that owner cannot be
        // given: 04755 against 0755 then counts as equal.
        if (!userKept) bits &= ~kSetUser;
        if (!groupKept) bits &= ~kSetGroup;
        if (((from.Mode ^ to.Mode) & bits) != 0) differs |= Bit(AttributeKind::Mode);
    }
    // Only root can change an owner, so other runs never report one. A differing group sets the
    // same Owner bit.
    const bool ownerDiffers = run.Root && kept.Owner && from.Owner != to.Owner;
    if (ownerDiffers || (groupKept && from.Group != to.Group)) differs |= Bit(AttributeKind::Owner);
    if (kept.Time && TimeDiffers(kind, source.ModificationTime, destination.ModificationTime))
        differs |= Bit(AttributeKind::Time);
    return differs;
}

bool XattrsDiffer(const EntryAttributes& from, const EntryAttributes& to) {
    // A side whose attributes were not read gives no difference, as its digest says nothing.
    return from.XattrsRead && to.XattrsRead && (from.HasXattrs != to.HasXattrs || from.XattrDigest != to.XattrDigest);
}

}  // namespace

AttributeSet AttributesDiffering(RowKind kind, const AttributeSide& source, const AttributeSide& destination,
                                 const AttributeOptions& options) {
    AttributeSet differs = 0;
    if (options.KeepAttributes) differs = OwnAttributesDiffering(kind, source, destination, options.Keeping);
    if (options.KeepXattrs && options.Keeping.FileSystem.Xattrs &&
        XattrsDiffer(source.Attributes, destination.Attributes))
        differs |= Bit(AttributeKind::Xattrs);
    return differs;
}

}  // namespace vantro::engine::plan
