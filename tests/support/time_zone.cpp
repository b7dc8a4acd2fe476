/*
 * Switches the process to a given zone and back through TZ, calling tzset after each change so the
 * C library rereads it, and converts local clock times with mktime.
 */
#include "support/time_zone.h"

#include <cstdlib>

namespace vantro::testing {

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    if (const char* value = std::getenv("TZ")) {
        wasSet_ = true;
        previous_ = value;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (wasSet_)
        ::setenv("TZ", previous_.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime decide whether summer time applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace vantro::testing
