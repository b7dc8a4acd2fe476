#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/layer_names.h"
#include "engine/scan/time_evidence.h"
#include "fs/tree_access.h"

namespace vantro::engine::plan {

// How far apart two modification times may be and still count as the same.
struct DateTolerance {
    std::int64_t Seconds = 0;
    // A side keeps local time (FAT): a difference of one hour, within Seconds, is a change of summer
    // time and counts as none.
    bool HourShifts = false;
    // The destination is FAT and keeps no time before 1980 or after 2107: a copy there got the nearest
    // time it keeps (NearestFatTime), which then counts as the source's.
    bool DestinationFatRange = false;
};

// What FAT keeps is 1980-01-01 00:00:00 to 2107-12-31 23:59:58 in the local time of its driver; this
// is that range in the zones farthest west (UTC-12) and east (UTC+14), so that it holds in any.
inline constexpr std::int64_t kFatEarliestSeconds = 315'576'000;  // 1980-01-01 12:00:00 UTC
inline constexpr std::int64_t kFatLatestSeconds = 4'354'768'798;  // 2107-12-31 09:59:58 UTC

// The time itself where FAT keeps it, otherwise the nearest end of its range (whole even seconds).
[[nodiscard]] FileTime NearestFatTime(FileTime time);

// Within the tolerance, also one hour off on a local-time side: the dates count as equal in every
// date mode.
[[nodiscard]] bool DatesMatchWithin(std::int64_t sourceSeconds, std::int64_t destinationSeconds,
                                    const DateTolerance& tolerance);
// DatesMatchWithin, and on a FAT destination a source time outside its range matches the nearest time
// in it: a copy cannot come nearer, and copying it again would change nothing.
[[nodiscard]] bool DatesMatch(FileTime source, FileTime destination, const DateTolerance& tolerance);
// Seconds rounded down to the tolerance's steps, for the minute offsets of the date modes.
[[nodiscard]] std::int64_t RoundedToTolerance(std::int64_t seconds, const DateTolerance& tolerance);

// The file system type that mountinfo's text gives for device (st_dev), if it lists it.
[[nodiscard]] std::optional<std::string> MountTypeOf(std::string_view mountinfo, std::uint64_t device);
// vfat, msdos, or a FUSE type naming fat (fuse.fusefat).
[[nodiscard]] bool IsFatMountType(std::string_view type);
// True when the device (st_dev) is a FAT file system's, by the mount table of this process: the copy
// keeps such a file system's range of times.
[[nodiscard]] bool DeviceOnFat(std::uint64_t device);

// What a file system keeps of a file's modification time, as far as its type tells.
enum class TimeKeeping : std::uint8_t {
    Fine,     // to the second or finer, in UTC: ext2/3/4, xfs, btrfs, tmpfs, f2fs, zfs, nfs, cifs, overlay
    Fat,      // to two seconds, in local time: FAT and exFAT
    Unknown,  // a type not known here (fuseblk, which does not name its program): its files' times tell
};

// By statfs's f_type (magic); where that names no type known here (FUSE, or a kernel type not
// listed), by the mount table's type ("fuse.fusefat") and, for FUSE without a subtype, its source.
[[nodiscard]] TimeKeeping TimeKeepingOf(std::uint64_t magic, std::string_view mountType, std::string_view mountSource);

// Whether a side keeps times to two seconds: as its file system's type says, and only where the type
// does not tell, as its files' times suggest.
[[nodiscard]] bool KeepsTwoSeconds(TimeKeeping keeping, const TimeEvidence& times);

// The file system a held root lies on, by fstatfs and the mount table of this process.
struct RootFileSystem {
    TimeKeeping Keeping = TimeKeeping::Unknown;
    std::string Type;  // the mount table's name for it, where the table was read
};
[[nodiscard]] RootFileSystem FileSystemOf(const fs::FolderHandle& root);

// The tolerance of a run. setting: below 0 finds it from the two sides (2 s where one of them is
// FAT), otherwise the seconds the user chose.
[[nodiscard]] DateTolerance ChooseDateTolerance(int setting, bool sourceFat, bool destinationFat);

}  // namespace vantro::engine::plan
