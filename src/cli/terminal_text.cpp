/*
 * Cuts text to a column count without splitting a UTF-8 character, and turns byte counts into
 * short sizes.
 */
#include "cli/terminal_text.h"

#include <fmt/format.h>

#include <iterator>

namespace vantro::cli {

std::string_view FitToColumns(std::string_view printable, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < printable.size(); ++at) {
        // Count lead bytes only; continuation bytes belong to the code point before them.
        if ((static_cast<unsigned char>(printable[at]) & 0xC0) == 0x80) continue;
        // With two columns, "aéb" stops at the b and returns three bytes, so the é stays whole.
        if (used == columns) return printable.substr(0, at);
        ++used;
    }
    return printable;
}

std::string ByteText(std::int64_t bytes) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 1536 is divided once and gives "1.5 KiB"; the bound on unit keeps larger values in TiB.
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    return unit == 0 ? fmt::format("{} B", bytes) : fmt::format("{:.1f} {}", value, kUnits[unit]);
}

}  // namespace vantro::cli
