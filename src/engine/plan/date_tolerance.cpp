#include "engine/plan/date_tolerance.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "fs/document_file.h"
#include "fs/mount_table.h"

namespace vantro::engine::plan {

namespace {

constexpr std::int64_t kFatSeconds = 2;
constexpr std::int64_t kHourSeconds = 3600;

// glibc's major and minor parts of a device number, so mountinfo's "major:minor" can be matched.
std::uint64_t MajorOf(std::uint64_t device) {
    return ((device >> 8) & 0xfffU) | ((device >> 32) & ~std::uint64_t{0xfff});
}
std::uint64_t MinorOf(std::uint64_t device) {
    return (device & 0xffU) | ((device >> 12) & ~std::uint64_t{0xff});
}

std::string_view NextField(std::string_view& line) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

bool ParseNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// statfs's f_type of the file systems this program knows, as the kernel numbers them.
constexpr std::uint64_t kMsdosMagic = 0x4d44;  // vfat and msdos
constexpr std::uint64_t kExfatMagic = 0x2011bab0;
constexpr std::uint64_t kFuseMagic = 0x65735546;
constexpr std::array<std::uint64_t, 12> kFineMagics{
    0xef53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683e,  // btrfs
    0x01021994,  // tmpfs
    0x858458f6,  // ramfs
    0xf2f52010,  // f2fs
    0x2fc12fc1,  // zfs
    0x6969,      // nfs
    0xff534d42,  // cifs
    0xfe534d42,  // smb2
    0x517b,      // smb
    0x794c7630,  // overlay: a container's root; its upper layer is a local file system of the above
};
constexpr std::array<std::string_view, 14> kFineTypes{"ext2", "ext3", "ext4", "xfs",  "btrfs", "tmpfs", "ramfs",
                                                      "f2fs", "zfs",  "nfs",  "nfs4", "cifs",  "smb3",  "overlay"};
constexpr std::array<std::string_view, 4> kFatTypes{"vfat", "msdos", "exfat", "umsdos"};

template <typename List, typename Item>
bool Lists(const List& list, const Item& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A FUSE program's name ("fusefat", "exfat"): one that names FAT keeps what FAT keeps.
bool NamesFat(std::string_view program) {
    return program.find("fat") != std::string_view::npos;
}

}  // namespace

TimeKeeping TimeKeepingOf(std::uint64_t magic, std::string_view mountType, std::string_view mountSource) {
    if (magic == kMsdosMagic || magic == kExfatMagic) return TimeKeeping::Fat;
    if (Lists(kFineMagics, magic)) return TimeKeeping::Fine;
    if (Lists(kFatTypes, mountType)) return TimeKeeping::Fat;
    // A kernel type is told by its magic; its name alone does not overrule one this table lacks.
    if (magic != kFuseMagic && Lists(kFineTypes, mountType)) return TimeKeeping::Fine;
    for (const std::string_view fuse : {std::string_view("fuse"), std::string_view("fuseblk")}) {
        if (mountType == fuse) {
            // Without a subtype only a source that is no device, path or host may name the program.
            const bool program = !mountSource.empty() && mountSource.find_first_of("/:@") == std::string_view::npos;
            return program && NamesFat(mountSource) ? TimeKeeping::Fat : TimeKeeping::Unknown;
        }
        if (mountType.size() > fuse.size() + 1 && mountType.starts_with(fuse) && mountType[fuse.size()] == '.')
            return NamesFat(mountType.substr(fuse.size() + 1)) ? TimeKeeping::Fat : TimeKeeping::Unknown;
    }
    return TimeKeeping::Unknown;
}

bool KeepsTwoSeconds(TimeKeeping keeping, const TimeEvidence& times) {
    switch (keeping) {
        case TimeKeeping::Fine:
            return false;
        case TimeKeeping::Fat:
            return true;
        case TimeKeeping::Unknown:
            break;
    }
    return times.LooksCutToTwoSeconds();
}

RootFileSystem FileSystemOf(const fs::FolderHandle& root) {
    const Result<std::uint64_t> magic = fs::FileSystemTypeOf(root, {});
    const std::uint64_t number = magic ? magic.Value() : 0;
    RootFileSystem found{TimeKeepingOf(number, {}, {}), {}};
    if (found.Keeping != TimeKeeping::Unknown) return found;
    // FUSE, or a type not known by its number: the mount's line in the table names it.
    const Result<std::uint64_t> mount = fs::MountOf(root, {});
    const Result<fs::MountType> type = mount ? fs::MountTypeOf(mount.Value()) : Result<fs::MountType>(mount.Error());
    if (!type) return found;
    found.Keeping = TimeKeepingOf(number, type->Type, type->Source);
    found.Type = type->Type;
    return found;
}

FileTime NearestFatTime(FileTime time) {
    if (time.Seconds < kFatEarliestSeconds) return {kFatEarliestSeconds, 0};
    if (time.Seconds > kFatLatestSeconds) return {kFatLatestSeconds, 0};
    return time;
}

bool DatesMatchWithin(std::int64_t sourceSeconds, std::int64_t destinationSeconds, const DateTolerance& tolerance) {
    if (tolerance.Seconds <= 0) return sourceSeconds == destinationSeconds;
    // Held at the 64-bit limits: times far apart stay far apart.
    const std::int64_t between = SecondsBetween({sourceSeconds, 0}, {destinationSeconds, 0});
    const std::int64_t difference = between == std::numeric_limits<std::int64_t>::min()
                                        ? std::numeric_limits<std::int64_t>::max()
                                        : std::llabs(between);
    if (difference <= tolerance.Seconds) return true;
    return tolerance.HourShifts && std::llabs(difference - kHourSeconds) <= tolerance.Seconds;
}

bool DatesMatch(FileTime source, FileTime destination, const DateTolerance& tolerance) {
    if (DatesMatchWithin(source.Seconds, destination.Seconds, tolerance)) return true;
    const FileTime nearest = NearestFatTime(source);
    return tolerance.DestinationFatRange && nearest != source &&
           DatesMatchWithin(nearest.Seconds, destination.Seconds, tolerance);
}

std::int64_t RoundedToTolerance(std::int64_t seconds, const DateTolerance& tolerance) {
    if (tolerance.Seconds <= 1) return seconds;
    const std::int64_t step = tolerance.Seconds;
    const std::int64_t remainder = ((seconds % step) + step) % step;
    // The lowest seconds have no step below them.
    return seconds < std::numeric_limits<std::int64_t>::min() + remainder ? seconds : seconds - remainder;
}

std::optional<std::string> MountTypeOf(std::string_view mountinfo, std::uint64_t device) {
    const std::uint64_t major = MajorOf(device);
    const std::uint64_t minor = MinorOf(device);
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        std::string_view line = mountinfo.substr(0, end);
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
        // "id parent major:minor root mount-point options [optional fields...] - type source options"
        NextField(line);
        NextField(line);
        const std::string_view numbers = NextField(line);
        const std::size_t colon = numbers.find(':');
        std::uint64_t lineMajor = 0;
        std::uint64_t lineMinor = 0;
        if (colon == std::string_view::npos || !ParseNumber(numbers.substr(0, colon), lineMajor) ||
            !ParseNumber(numbers.substr(colon + 1), lineMinor) || lineMajor != major || lineMinor != minor)
            continue;
        for (std::string_view field = NextField(line); !field.empty(); field = NextField(line)) {
            if (field == "-") {
                const std::string_view type = NextField(line);
                if (!type.empty()) return std::string(type);
                break;
            }
        }
    }
    return std::nullopt;
}

bool IsFatMountType(std::string_view type) {
    if (type == "vfat" || type == "msdos" || type == "fat" || type == "umsdos") return true;
    // FUSE types are "fuse.<program>"; exFAT keeps its times finer and is not meant here.
    if (type.starts_with("fuse.")) {
        const std::string_view program = type.substr(5);
        return program.find("fat") != std::string_view::npos && program.find("exfat") == std::string_view::npos;
    }
    return false;
}

bool DeviceOnFat(std::uint64_t device) {
    std::string mountinfo;
    if (!ReadRegularFile("/proc/self/mountinfo", mountinfo)) return false;
    const std::optional<std::string> type = MountTypeOf(mountinfo, device);
    return type && IsFatMountType(*type);
}

DateTolerance ChooseDateTolerance(int setting, bool sourceFat, bool destinationFat) {
    const bool fat = sourceFat || destinationFat;
    if (setting >= 0) return DateTolerance{setting, fat && setting > 0, destinationFat};
    if (!fat) return {};
    return DateTolerance{kFatSeconds, true, destinationFat};
}

}  // namespace vantro::engine::plan
