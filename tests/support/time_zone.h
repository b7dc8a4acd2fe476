#pragma once

#include <ctime>
#include <string>

namespace vantro::testing {

// Sets TZ (and calls tzset) for the life of the object, restoring the previous value afterwards, so
// tests that turn times into local texts do not depend on the machine's zone.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool wasSet_ = false;
    std::string previous_;
};

// The UTC seconds of a local wall-clock time in the current zone.
[[nodiscard]] std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace vantro::testing
