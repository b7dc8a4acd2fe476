/*
 * Formats seconds since 1970 as local date and time under several time zones, out to both ends of
 * the 64-bit range. Each row sets its zone first, because the function is given only the seconds
 * and an offset in minutes.
 */
#include "fs/local_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/time_zone.h"

namespace vantro::fs {
namespace {

// File systems keep any 64-bit second (tmpfs), far beyond the years the C library converts.
TEST(FormatLocalDate, GivesEveryTimeAFileSystemCanKeepItsText) {
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* Zone;
        std::int64_t Seconds;
        int OffsetMinutes;
        const char* Text;
    };
    // The offset is added to the zone's time: 15'031'526'400 is midnight in UTC, so 90 minutes
    // give 01:30:00. In the last row the zone's three hours added to kMost would pass the 64-bit
    // limit, so a plain sum cannot give this text.
    const Case cases[] = {
        {"UTC", 1'560'592'800, 0, "2019-06-15 10:00:00"},
        {"Europe/Berlin", 1'560'592'800, 0, "2019-06-15 12:00:00"},
        {"Europe/Berlin", -305'121'600, 0, "1960-05-01 13:00:00"},
        {"Europe/Berlin", 15'031'526'400, 0, "2446-05-01 02:00:00"},  // summer time by the zone's rule
        {"UTC", 15'031'526'400, 90, "2446-05-01 01:30:00"},
        {"UTC", 253'402'300'800, 0, "10000-01-01 00:00:00"},
        {"UTC", kMost, 0, "292277026596-12-04 15:30:07"},
        {"UTC", kMost, -1, "292277026596-12-04 15:29:07"},
        {"UTC", kLeast, 0, "-292277022657-01-27 08:29:52"},
        {"UTC", kLeast, 60, "-292277022657-01-27 09:29:52"},
        {"Etc/GMT-3", kMost, 0, "292277026596-12-04 18:30:07"},  // three hours east
    };
    for (const Case& test : cases) {
        const testing::ScopedTimeZone zone(test.Zone);
        EXPECT_EQ(FormatLocalDate(test.Seconds, test.OffsetMinutes), test.Text)
            << test.Zone << " " << test.Seconds << " " << test.OffsetMinutes;
    }
}

}  // namespace
}  // namespace vantro::fs
