#pragma once

#include <span>

namespace vantro::ui {

// A rectangle in desktop pixels: its top-left corner and its size.
struct PlainRectangle {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const PlainRectangle&) const = default;
};

// Where a restored window goes among the screens present now (their available areas, the primary
// one first): on the screen the wanted place overlaps most, or the primary one when it overlaps
// none (its monitor is gone); moved until it lies inside that area, and shrunk where it is larger,
// but never below `minimumWidth` x `minimumHeight` (a window larger than the area then keeps the
// area's top-left corner). Without any screen the wanted place stays as it is.
[[nodiscard]] PlainRectangle ClampWindowPlace(const PlainRectangle& wanted, std::span<const PlainRectangle> screens,
                                              int minimumWidth, int minimumHeight);

}  // namespace vantro::ui
