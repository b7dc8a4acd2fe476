/*
 * Fits a wanted window rectangle to the screens at hand. ClampWindowPlace picks the target screen
 * by OverlapArea, then lets FitAxis settle width and height independently.
 */
#include "ui/window_place.h"

#include <algorithm>
#include <cstdint>

namespace vantro::ui {

namespace {

std::int64_t OverlapArea(const PlainRectangle& one, const PlainRectangle& other) {
    const std::int64_t width =
        std::int64_t{std::min(one.Left + one.Width, other.Left + other.Width)} - std::max(one.Left, other.Left);
    const std::int64_t height =
        std::int64_t{std::min(one.Top + one.Height, other.Top + other.Height)} - std::max(one.Top, other.Top);
    // Both sides are tested before multiplying: for rectangles apart on both axes, two negative
    // lengths would make a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

// One axis: the length shrunk to the room (not below the minimum), the start moved inside it.
void FitAxis(int& start, int& length, int roomStart, int roomLength, int minimum) {
    length = std::max(std::min(length, roomLength), minimum);
    // With a room of 0 to 1920, a length of 800 and a start of 1500 move the start to 1120. The
    // first case also keeps clamp's upper bound from falling below its lower one.
    start = length >= roomLength ? roomStart : std::clamp(start, roomStart, roomStart + roomLength - length);
}

}  // namespace

PlainRectangle ClampWindowPlace(const PlainRectangle& wanted, std::span<const PlainRectangle> screens, int minimumWidth,
                                int minimumHeight) {
    if (screens.empty()) return wanted;
    const PlainRectangle* target = &screens.front();
    std::int64_t best = 0;
    for (const PlainRectangle& screen : screens) {
        const std::int64_t overlap = OverlapArea(wanted, screen);
        // Strictly greater: on a tie the earlier screen stays, and with no overlap the first one.
        if (overlap > best) {
            best = overlap;
            target = &screen;
        }
    }
    PlainRectangle place = wanted;
    FitAxis(place.Left, place.Width, target->Left, target->Width, minimumWidth);
    FitAxis(place.Top, place.Height, target->Top, target->Height, minimumHeight);
    return place;
}

}  // namespace vantro::ui
