#include "fs/local_date.h"

#include <fmt/format.h>

#include <ctime>

namespace vantro::fs {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Far enough for any zone's rules, near enough for the C library to convert (its years are an int).
constexpr std::int64_t kFarthestConverted = std::int64_t{1} << 55;

struct WallClock {
    std::int64_t Year = 0;
    std::int64_t Month = 0;
    std::int64_t Day = 0;
    std::int64_t Seconds = 0;  // into the day
};

std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
    const std::int64_t quotient = value / by;
    return (value % by < 0) ? quotient - 1 : quotient;
}

// The proleptic Gregorian date of a day counted from 1970-01-01, for any 64-bit count.
WallClock DateOfDay(std::int64_t days) {
    days += 719'468;  // from 0000-03-01, so that a leap day ends its year
    const std::int64_t era = FloorDivide(days, 146'097);
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    WallClock wall;
    wall.Day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    wall.Month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    wall.Year = yearOfEra + era * 400 + (wall.Month <= 2 ? 1 : 0);
    return wall;
}

std::string DateText(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t secondOfDay) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, secondOfDay / 3600,
                       secondOfDay / 60 % 60, secondOfDay % 60);
}

// A time beyond the C library's years (tmpfs keeps any 64-bit second): the calendar computed here,
// in the zone's offset at the farthest time the library converts.
std::string FarDateText(std::int64_t utcSeconds, int offsetMinutes) {
    const auto nearest = static_cast<std::time_t>(utcSeconds < 0 ? -kFarthestConverted : kFarthestConverted);
    std::tm zone{};
    const std::int64_t zoneSeconds = ::localtime_r(&nearest, &zone) != nullptr ? zone.tm_gmtoff : 0;
    // Split first, so that no sum passes the 64-bit limits.
    std::int64_t days = FloorDivide(utcSeconds, kSecondsPerDay);
    std::int64_t secondOfDay = utcSeconds % kSecondsPerDay;
    if (secondOfDay < 0) secondOfDay += kSecondsPerDay;
    secondOfDay += zoneSeconds + std::int64_t{offsetMinutes} * 60;
    days += FloorDivide(secondOfDay, kSecondsPerDay);
    secondOfDay -= FloorDivide(secondOfDay, kSecondsPerDay) * kSecondsPerDay;
    const WallClock wall = DateOfDay(days);
    return DateText(wall.Year, wall.Month, wall.Day, secondOfDay);
}

}  // namespace

std::string FormatLocalDate(std::int64_t utcSeconds, int offsetMinutes) {
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return FarDateText(utcSeconds, offsetMinutes);
    if (offsetMinutes != 0) {
        // The offset is a span added to the local wall-clock time (carrying into hours, days, months),
        // so calendar arithmetic in UTC does it without a second time-zone conversion.
        std::tm wall = local;
        const std::time_t shifted = ::timegm(&wall) + static_cast<std::time_t>(offsetMinutes) * 60;
        if (::gmtime_r(&shifted, &local) == nullptr) return FarDateText(utcSeconds, offsetMinutes);
    }
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace vantro::fs
