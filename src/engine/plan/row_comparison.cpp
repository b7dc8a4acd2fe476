/*
 * Judges a pair of rows by size and by date. A size given as text is parsed first and then
 * compared like a number, and a date mode decides which order of two date texts makes its test
 * fire. No state is kept between calls.
 */
#include "engine/plan/row_comparison.h"

#include <charconv>
#include <limits>

namespace vantro::engine::plan {

// Reads blanks, one sign and digits, and ignores what follows: " -12x" gives -12. Text without
// digits gives 0, and a number too large gives the nearest end of the 64-bit range.
std::int64_t ParseSizeText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Being unsigned, it accepts no second sign, so "+-5" gives 0.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    (void)end;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (error == std::errc::result_out_of_range || magnitude > kLargest) {
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    if (error != std::errc{}) return 0;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

bool SizeTextMatches(std::string_view sizeText, std::int64_t actualSize) {
    return SizeMatches(ParseSizeText(sizeText), actualSize);
}

bool SizeMatches(std::int64_t expected, std::int64_t actualSize) {
    if (expected < 0) {
        // A negative size is compared with the low 32 bits read as signed: -1294967296 matches an
        // actual 3000000000.
        const auto lowBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(actualSize));
        return expected == lowBits;
    }
    return expected == actualSize;
}

namespace {

// The year a date text begins with ("-12345-..." too), and where it ends; 0 when it begins with none.
std::size_t YearOf(std::string_view text, std::int64_t& year) {
    // The search starts at 1 so that a leading minus stays part of the year.
    const std::size_t end = text.find('-', 1);
    if (end == std::string_view::npos) return 0;
    const auto [last, error] = std::from_chars(text.data(), text.data() + end, year);
    return error == std::errc{} && last == text.data() + end ? end : 0;
}

// Byte order is time order for the years 0000 to 9999; beyond them (tmpfs keeps any 64-bit second)
// years of other lengths or signs are compared as numbers first.
int CompareDates(std::string_view first, std::string_view second) {
    std::int64_t firstYear = 0;
    std::int64_t secondYear = 0;
    // As bytes "10000-01-01" would sort before "9999-12-31"; as numbers the years come out right.
    if (YearOf(first, firstYear) != 0 && YearOf(second, secondYear) != 0 && firstYear != secondYear)
        return firstYear < secondYear ? -1 : 1;
    return first.compare(second);
}

}  // namespace

bool DateTestFires(int dateMode, std::string_view sourceDate, std::string_view destinationDate) {
    // Without a destination date no mode fires, not even the test for inequality.
    if (destinationDate.empty()) return false;
    if (dateMode == 0) return destinationDate != sourceDate;
    // Modes 1 to 6 fire on an older destination, 7 to 12 on a newer one.
    if (dateMode >= 1 && dateMode <= 6) return CompareDates(destinationDate, sourceDate) < 0;
    if (dateMode >= 7 && dateMode <= 12) return CompareDates(destinationDate, sourceDate) > 0;
    return false;
}

}  // namespace vantro::engine::plan
