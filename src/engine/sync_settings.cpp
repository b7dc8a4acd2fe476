/*
 * Turns a date mode into signed minutes by table lookup; mode 7 and those outside 2..12 give 0.
 */
#include "engine/sync_settings.h"

#include <array>

namespace vantro::engine {

int DateModeOffsetMinutes(int dateMode) {
    static constexpr std::array<int, 5> kSteps{1, 2, 5, 10, 30};
    if (dateMode >= 2 && dateMode <= 6) return -kSteps[dateMode - 2];
    if (dateMode >= 8 && dateMode <= 12) return kSteps[dateMode - 8];
    return 0;
}

}  // namespace vantro::engine
