/*
 * Checks two rules by table: which attributes a destination can hold, given its file system's
 * magic number, type, source and mount options, and which attributes of a source and a destination
 * entry then count as different. Both work on plain values, so nothing here reads a disk or needs
 * root. The second rule takes a KeptAttributes value, the first rule's kind of result, through its
 * options and answers with a set of bits. Small builders supply a matching baseline, so a row
 * spells out just the values that matter to it.
 */
#include "engine/plan/attribute_rule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/plan/attribute_keeping.h"

namespace vantro::engine::plan {
namespace {

constexpr std::uint64_t kExt4 = 0xef53;
constexpr std::uint64_t kMsdos = 0x4d44;
constexpr std::uint64_t kExfat = 0x2011bab0;
constexpr std::uint64_t kFuse = 0x65735546;
constexpr std::uint64_t kNtfs3 = 0x7366746e;
constexpr std::uint64_t kCifs = 0xff534d42;

// Leans on the default member values of KeptAttributes standing for everything kept. The
// positional flags below are mode, owner, group, a fourth, and extended attributes last, as the
// umask=, uid= and gid= rows show; reordering the members would silently change what these tables
// mean.
constexpr KeptAttributes kAll{};
constexpr KeptAttributes kNone{false, false, false, false, false};
constexpr KeptAttributes kXattrsOnly{false, false, false, false, true};

// What a destination keeps, from its type and options alone: FAT in every form keeps nothing, NTFS
// and CIFS their extended attributes, and the options that fix owner, group or mode take those away.
TEST(KeptAttributesOn, FollowsTheFileSystemTypeAndItsMountOptions) {
    // An option counts by its whole name between the commas: "quieter" begins with "quiet" and
    // "nouid" ends in "uid", yet that row keeps everything. The uid=, gid= and umask= rows sit on
    // ext4, which otherwise keeps all, so the one cleared flag can come from nothing but the
    // option.
    const struct {
        const char* Case;
        std::uint64_t Magic;
        const char* Type;
        const char* Source;
        const char* Options;
        // Compared as a whole, so a flag lost beside the intended one fails the row just as a flag
        // wrongly kept does.
        KeptAttributes Kept;
    } cases[] = {
        {"ext4", kExt4, "ext4", "/dev/sda1", "rw,relatime,rw", kAll},
        {"vfat", kMsdos, "vfat", "/dev/sdb1", "rw,fmask=0022,dmask=0022", kNone},
        {"msdos", kMsdos, "msdos", "/dev/sdb1", "rw", kNone},
        {"exfat", kExfat, "exfat", "/dev/sdb1", "rw", kNone},
        {"FUSE FAT", kFuse, "fuse.fusefat", "fusefat", "rw,user_id=0,group_id=0", kNone},
        {"FUSE exFAT", kFuse, "fuseblk", "/dev/loop0", "rw", kNone},
        {"ntfs3", kNtfs3, "ntfs3", "/dev/sdc1", "rw", kXattrsOnly},
        {"cifs", kCifs, "cifs", "//host/share", "rw,vers=3.1.1", kXattrsOnly},
        {"cifs without user attributes", kCifs, "cifs", "//host/share", "rw,nouser_xattr", kNone},
        {"uid= fixes the owner", kExt4, "ext4", "/dev/x", "rw,uid=1000", {true, false, true, true, true}},
        {"gid= fixes the group", kExt4, "ext4", "/dev/x", "rw,gid=100", {true, true, false, true, true}},
        {"umask= fixes the mode", kExt4, "ext4", "/dev/x", "rw,umask=022", {false, true, true, true, true}},
        {"quiet accepts and drops", kExt4, "ext4", "/dev/x", "rw,quiet", {false, false, false, true, true}},
        {"an option only named alike", kExt4, "ext4", "/dev/x", "rw,quieter,nouid", kAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(KeptAttributesOn(c.Magic, c.Type, c.Source, c.Options), c.Kept);
    }
}

// The default owner 1000 and group 100 match the plain user that Options(false) describes, so a
// row changing neither compares entries this user owns.
EntryAttributes Attributes(unsigned mode, std::uint32_t owner = 1000, std::uint32_t group = 100,
                           std::uint64_t digest = 0) {
    EntryAttributes attributes;
    attributes.Mode = static_cast<std::uint16_t>(mode);
    attributes.Owner = owner;
    attributes.Group = group;
    attributes.XattrsRead = true;
    // A digest of 0 stands for an entry without extended attributes. XattrsRead stays true even
    // then, because "read and found none" must differ from "not read": the first reports a removed
    // attribute, the second reports nothing.
    attributes.HasXattrs = digest != 0;
    attributes.XattrDigest = digest;
    return attributes;
}

// Everything is switched on, so a row's outcome depends on the root flag and on what the file
// system keeps. The groups 100 and 200 are the ones the user has; rows that need a foreign group
// use 300.
AttributeOptions Options(bool root, KeptAttributes kept = kAll) {
    AttributeOptions options;
    options.KeepAttributes = true;
    options.KeepXattrs = true;
    options.Keeping.FileSystem = kept;
    options.Keeping.Privileges.Root = root;
    options.Keeping.Privileges.User = root ? 0 : 1000;
    options.Keeping.Privileges.Groups = {100, 200};
    return options;
}

// Shared by both sides of a row whose time is not under test; equal seconds and nanoseconds keep
// the time bit out of its result.
constexpr FileTime kTime{1'700'000'000, 500};
// Single bits, joined with | where a row expects several differences. Owner and group share one
// bit: a changed group alone is expected as kOwner.
constexpr AttributeSet kMode = Bit(AttributeKind::Mode);
constexpr AttributeSet kOwner = Bit(AttributeKind::Owner);
constexpr AttributeSet kTimeBit = Bit(AttributeKind::Time);
constexpr AttributeSet kXattrs = Bit(AttributeKind::Xattrs);

TEST(AttributesDiffering, ComparesWhatTheDestinationKeepsAndTheRunMaySet) {
    // Each variant turns off one switch and is used on the row that otherwise differs in mode,
    // owner, time and extended attributes, so exactly the bits behind that switch must vanish.
    AttributeOptions noAttributes = Options(true);
    noAttributes.KeepAttributes = false;
    AttributeOptions noXattrs = Options(true);
    noXattrs.KeepXattrs = false;
    // Stands against a digest of 8 on the other side. Without the check of XattrsRead the pair
    // would look like a removed attribute.
    EntryAttributes unread = Attributes(0644);
    unread.XattrsRead = false;
    const struct {
        const char* Case;
        // The kind changes the rules: a link's mode is ignored while its owner and time still
        // count, and a folder's time is compared in full, even 100,000,000 seconds apart.
        RowKind Kind;
        // For files a time difference counts here only within the same second. The times
        // 1'700'000'001 s + 1 ns and 1'700'000'000 s + 999'999'999 ns lie 2 ns apart, but their
        // seconds differ, so the row expects 0.
        AttributeSide Source;
        AttributeSide Destination;
        // Without root, a set-user or set-group bit counts just where the user could also give the
        // entry that owner or group. Mode 04755 of owner 2000 against 0755 of owner 1000 yields 0
        // for user 1000, neither kMode nor kOwner.
        AttributeOptions Options;
        AttributeSet Differs;
    } cases[] = {
        {"alike", RowKind::File, {Attributes(0644), kTime}, {Attributes(0644), kTime}, Options(true), 0},
        {"mode", RowKind::File, {Attributes(0600), kTime}, {Attributes(0644), kTime}, Options(true), kMode},
        {"sticky folder", RowKind::Folder, {Attributes(01777), kTime}, {Attributes(0777), kTime}, Options(true), kMode},
        {"a link keeps no mode", RowKind::Link, {Attributes(0777), kTime}, {Attributes(0755), kTime}, Options(true), 0},
        {"set-user bit as root",
         RowKind::File,
         {Attributes(04755), kTime},
         {Attributes(0755), kTime},
         Options(true),
         kMode},
        {"set-user bit of another's file as a user",
         RowKind::File,
         {Attributes(04755, 2000), kTime},
         {Attributes(0755, 1000), kTime},
         Options(false),
         0},
        {"set-group bit of a group the user has",
         RowKind::Folder,
         {Attributes(02755, 1000, 200), kTime},
         {Attributes(0755, 1000, 200), kTime},
         Options(false),
         kMode},
        {"set-group bit of a group the user lacks",
         RowKind::Folder,
         {Attributes(02755, 1000, 300), kTime},
         {Attributes(0755, 1000, 300), kTime},
         Options(false),
         0},
        {"owner as root",
         RowKind::File,
         {Attributes(0644, 2000), kTime},
         {Attributes(0644, 1000), kTime},
         Options(true),
         kOwner},
        {"owner as a user",
         RowKind::File,
         {Attributes(0644, 2000), kTime},
         {Attributes(0644, 1000), kTime},
         Options(false),
         0},
        {"owner of a link",
         RowKind::Link,
         {Attributes(0777, 2000), kTime},
         {Attributes(0777, 1000), kTime},
         Options(true),
         kOwner},
        {"group the user has",
         RowKind::File,
         {Attributes(0644, 1000, 200), kTime},
         {Attributes(0644, 1000, 100), kTime},
         Options(false),
         kOwner},
        {"group the user lacks",
         RowKind::File,
         {Attributes(0644, 1000, 300), kTime},
         {Attributes(0644, 1000, 100), kTime},
         Options(false),
         0},
        {"below the second",
         RowKind::File,
         {Attributes(0644), {1'700'000'000, 1}},
         {Attributes(0644), {1'700'000'000, 2}},
         Options(true),
         kTimeBit},
        {"a link's time below the second",
         RowKind::Link,
         {Attributes(0777), {1'700'000'000, 1}},
         {Attributes(0777), {1'700'000'000, 0}},
         Options(true),
         kTimeBit},
        {"a second apart is the date rule's",
         RowKind::File,
         {Attributes(0644), {1'700'000'001, 0}},
         {Attributes(0644), {1'700'000'000, 0}},
         Options(true),
         0},
        {"under a second, across a second",
         RowKind::File,
         {Attributes(0644), {1'700'000'001, 1}},
         {Attributes(0644), {1'700'000'000, 999'999'999}},
         Options(true),
         0},
        {"a folder's time at all",
         RowKind::Folder,
         {Attributes(0755), {1'600'000'000, 0}},
         {Attributes(0755), {1'700'000'000, 0}},
         Options(true),
         kTimeBit},
        {"xattr added",
         RowKind::File,
         {Attributes(0644, 1000, 100, 7), kTime},
         {Attributes(0644), kTime},
         Options(true),
         kXattrs},
        {"xattr changed",
         RowKind::Folder,
         {Attributes(0755, 1000, 100, 7), kTime},
         {Attributes(0755, 1000, 100, 8), kTime},
         Options(true),
         kXattrs},
        {"xattr removed",
         RowKind::File,
         {Attributes(0644), kTime},
         {Attributes(0644, 1000, 100, 8), kTime},
         Options(true),
         kXattrs},
        {"xattrs not read on one side",
         RowKind::File,
         {unread, kTime},
         {Attributes(0644, 1000, 100, 8), kTime},
         Options(true),
         0},
        {"everything at once",
         RowKind::File,
         {Attributes(0600, 2000, 200, 7), {1'700'000'000, 1}},
         {Attributes(0644, 1000, 100), {1'700'000'000, 2}},
         Options(true),
         kMode | kOwner | kTimeBit | kXattrs},
        {"without attributes kept",
         RowKind::File,
         {Attributes(0600, 2000, 200, 7), {1'700'000'000, 1}},
         {Attributes(0644, 1000, 100), {1'700'000'000, 2}},
         noAttributes,
         kXattrs},
        {"without extended attributes kept",
         RowKind::File,
         {Attributes(0600, 2000, 200, 7), {1'700'000'000, 1}},
         {Attributes(0644, 1000, 100), {1'700'000'000, 2}},
         noXattrs,
         kMode | kOwner | kTimeBit},
        {"a FAT destination keeps none of it",
         RowKind::File,
         {Attributes(0600, 2000, 200, 7), {1'700'000'000, 1}},
         {Attributes(0755, 0, 0), {1'700'000'000, 2}},
         Options(true, kNone),
         0},
        {"NTFS keeps the extended attributes",
         RowKind::File,
         {Attributes(0600, 2000, 200, 7), {1'700'000'000, 1}},
         {Attributes(0777, 0, 0), {1'700'000'000, 2}},
         Options(true, kXattrsOnly),
         kXattrs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Source comes before destination; the rows with an attribute on one side alone cover both
        // directions, added and removed.
        EXPECT_EQ(AttributesDiffering(c.Kind, c.Source, c.Destination, c.Options), c.Differs);
    }
}

}  // namespace
}  // namespace vantro::engine::plan
