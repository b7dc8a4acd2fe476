/*
 * Reads and writes the text that stores a window's place. Parsing takes the word for a maximized
 * window or scans four integers by hand, and any failure on the way returns the default placement,
 * which leaves the window to its template. CanonicalWindowPosition parses a text and writes the
 * result again, so blanks, plus signs and trailing text drop out.
 */
#include "store/window_position.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace vantro::store {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One "%d" conversion: white space, an optional sign, at least one digit; clamped to int.
std::optional<int> ReadInteger(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    bool negative = false;
    // One sign at most is taken, so "+-5" fails at the digit test.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
    std::int64_t value = 0;
    // One above the largest int, so that the smallest int can still be read exactly. Holding the
    // value here at each digit keeps value * 10 from overflowing, however long the number is.
    constexpr std::int64_t kCeiling = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    while (at < text.size() && IsDigit(text[at])) {
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), kCeiling);
        ++at;
    }
    if (negative) value = -value;
    value = std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return static_cast<int>(value);
}

}  // namespace

WindowPlacement ParseWindowPosition(std::string_view text) {
    if (text == kMaximizedWindowText) return {WindowPlacementKind::Maximized, {}};
    std::array<int, 4> numbers{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            // Blanks may follow a semicolon but not come before it: "1; 2;3;4" is read, "1 ;2;3;4"
            // is not.
            if (at >= text.size() || text[at] != ';') return {};
            ++at;
        }
        const std::optional<int> number = ReadInteger(text, at);
        if (!number) return {};
        numbers[i] = *number;
    }
    const WindowRectangle rectangle{numbers[0], numbers[1], numbers[2], numbers[3]};
    // The differences are taken in 64 bits, since a very negative right edge minus a large left
    // one would overflow int.
    const bool valid = rectangle.Left >= 0 && rectangle.Top >= 0 &&
                       static_cast<std::int64_t>(rectangle.Right) - rectangle.Left > 0 &&
                       static_cast<std::int64_t>(rectangle.Bottom) - rectangle.Top > 0;
    if (!valid) return {};
    return {WindowPlacementKind::Rectangle, rectangle};
}

std::string WindowPositionText(const WindowRectangle& rectangle) {
    return fmt::format("{};{};{};{}", rectangle.Left, rectangle.Top, rectangle.Right, rectangle.Bottom);
}

std::string CanonicalWindowPosition(std::string_view text) {
    const WindowPlacement placement = ParseWindowPosition(text);
    switch (placement.Kind) {
        case WindowPlacementKind::Maximized:
            return std::string(kMaximizedWindowText);
        case WindowPlacementKind::Rectangle:
            return WindowPositionText(placement.Rectangle);
        case WindowPlacementKind::Template:
            break;
    }
    return {};
}

}  // namespace vantro::store
