/*
 * Checks the clock text made from a start and an end in seconds.
 */
#include "engine/run_state.h"

#include <gtest/gtest.h>

namespace vantro::engine {
namespace {

TEST(ElapsedText, FormatsHoursMinutesSecondsAndWrapsAfterADay) {
    struct Case {
        std::int64_t Elapsed;
        const char* Expected;
    };
    // 90061 is 86400 + 3661, so the full day drops out and 01:01:01 is left; an end before the
    // start reads as zero.
    const Case cases[] = {{0, "00:00:00"},     {7, "00:00:07"},     {3661, "01:01:01"}, {86399, "23:59:59"},
                          {86400, "00:00:00"}, {90061, "01:01:01"}, {-5, "00:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(ElapsedText(1000, 1000 + c.Elapsed), c.Expected) << c.Elapsed;
}

}  // namespace
}  // namespace vantro::engine
