#include "engine/plan/date_tolerance.h"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "fs/document_file.h"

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

}  // namespace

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

bool RootOnFat(const fs::FolderHandle& root) {
    const Result<EntryInfo> info = fs::LookAtFolder(root, {});
    return info && DeviceOnFat(info->Identity.Device);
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
