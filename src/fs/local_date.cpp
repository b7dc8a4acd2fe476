#include "fs/local_date.h"

#include <fmt/format.h>

#include <ctime>

namespace vantro {

std::string FormatLocalDate(std::int64_t utcSeconds, int offsetMinutes) {
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return {};
    if (offsetMinutes != 0) {
        // The offset is a span added to the local wall-clock time (carrying into hours, days, months),
        // so calendar arithmetic in UTC does it without a second time-zone conversion.
        std::tm wall = local;
        const std::time_t shifted = ::timegm(&wall) + static_cast<std::time_t>(offsetMinutes) * 60;
        if (::gmtime_r(&shifted, &local) == nullptr) return {};
    }
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace vantro
