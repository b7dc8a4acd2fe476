#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace vantro::fs {

inline constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// A time as file systems keep it: whole seconds since the epoch, rounded down also before 1970, and
// the nanoseconds into that second. One count of nanoseconds would end in 2262, and file systems keep
// times far beyond it (ext4 to 2446, tmpfs any 64-bit second).
struct FileTime {
    std::int64_t Seconds = 0;
    std::uint32_t Nanoseconds = 0;  // below kNanosecondsPerSecond

    friend constexpr auto operator<=>(const FileTime&, const FileTime&) = default;

    [[nodiscard]] static constexpr FileTime FromNanoseconds(std::int64_t nanoseconds) {
        std::int64_t seconds = nanoseconds / kNanosecondsPerSecond;
        std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
        if (rest < 0) {
            rest += kNanosecondsPerSecond;
            --seconds;
        }
        return {seconds, static_cast<std::uint32_t>(rest)};
    }
    // The time as one count of nanoseconds since the epoch, where it fits one (1677 to 2262).
    [[nodiscard]] constexpr std::optional<std::int64_t> TotalNanoseconds() const {
        constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond;
        if (Seconds < -kLimit || Seconds > kLimit) return std::nullopt;
        return Seconds * kNanosecondsPerSecond + static_cast<std::int64_t>(Nanoseconds);
    }
    // On an even whole second, as a FAT file system keeps times.
    [[nodiscard]] constexpr bool IsEvenWholeSecond() const { return Nanoseconds == 0 && Seconds % 2 == 0; }
};

// later - earlier in whole seconds (the nanoseconds left out), held at the limits of 64 bits.
[[nodiscard]] constexpr std::int64_t SecondsBetween(FileTime earlier, FileTime later) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(later.Seconds, earlier.Seconds, &difference)) return difference;
    return later.Seconds < earlier.Seconds ? std::numeric_limits<std::int64_t>::min()
                                           : std::numeric_limits<std::int64_t>::max();
}

// later - earlier in nanoseconds, held at the limits of 64 bits.
[[nodiscard]] constexpr std::int64_t NanosecondsBetween(FileTime earlier, FileTime later) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond - 1;
    const std::int64_t seconds = SecondsBetween(earlier, later);
    if (seconds > kLimit) return std::numeric_limits<std::int64_t>::max();
    if (seconds < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return seconds * kNanosecondsPerSecond + static_cast<std::int64_t>(later.Nanoseconds) -
           static_cast<std::int64_t>(earlier.Nanoseconds);
}

// Packed for rows and steps kept by the million: one count of nanoseconds where the time fits one,
// otherwise kWideTimeMark and then the time's kWideTimeBytes (WriteWideTime) somewhere the packer
// knows. Times a count holds (1677 to 2262) cost nothing more than before.
inline constexpr std::int64_t kWideTimeMark = std::numeric_limits<std::int64_t>::min();
inline constexpr std::size_t kWideTimeBytes = sizeof(std::int64_t) + sizeof(std::uint32_t);

[[nodiscard]] constexpr std::int64_t PackedTimeCount(FileTime time) {
    const std::optional<std::int64_t> count = time.TotalNanoseconds();
    return count ? *count : kWideTimeMark;
}
inline void WriteWideTime(FileTime time, char* out) {
    std::memcpy(out, &time.Seconds, sizeof time.Seconds);
    std::memcpy(out + sizeof time.Seconds, &time.Nanoseconds, sizeof time.Nanoseconds);
}
[[nodiscard]] inline FileTime ReadWideTime(const char* in) {
    FileTime time;
    std::memcpy(&time.Seconds, in, sizeof time.Seconds);
    std::memcpy(&time.Nanoseconds, in + sizeof time.Seconds, sizeof time.Nanoseconds);
    return time;
}

}  // namespace vantro::fs
