#pragma once

#include <string>
#include <string_view>

namespace vantro::store {

inline constexpr std::string_view kMaximizedWindowText = "MAX";

struct WindowRectangle {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool operator==(const WindowRectangle&) const = default;
};

enum class WindowPlacementKind {
    Template,  // leave the window where its template puts it
    Maximized,
    Rectangle,  // move it to Rectangle
};

struct WindowPlacement {
    WindowPlacementKind Kind = WindowPlacementKind::Template;
    WindowRectangle Rectangle;
};

// What a stored "WinPos" asks for: "MAX", or four integers "left;top;right;bottom" (anything may
// follow them) with left and top not negative and a rectangle that is not empty. Every other text,
// the empty one included, leaves the window in its template place.
[[nodiscard]] WindowPlacement ParseWindowPosition(std::string_view text);

// "left;top;right;bottom" in decimal.
[[nodiscard]] std::string WindowPositionText(const WindowRectangle& rectangle);

// The text in the form the window writes it: "MAX", the rectangle, or "" when nothing valid is given.
[[nodiscard]] std::string CanonicalWindowPosition(std::string_view text);

}  // namespace vantro::store
