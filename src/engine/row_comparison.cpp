/*
 * Compares a catalogue row with what was found on disk, sizes as numbers and dates as text.
 * SizeTextMatches reads its text with ParseSizeText and hands the number to SizeMatches, so both
 * forms follow one rule.
 */
#include "engine/row_comparison.h"

#include <charconv>
#include <limits>

namespace vantro {

std::int64_t ParseSizeText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    // For an unsigned type from_chars takes no sign, so "--5" has no digits here and reads as 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    (void)end;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // On overflow from_chars leaves magnitude at 0, so the error must be asked as well.
    // "-9223372036854775808" also ends here and gets its exact value, the minimum; past this point
    // negating cannot overflow.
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
        // A real size of 3000000000 becomes -1294967296 in 32 signed bits, so a catalogue size of
        // -1294967296 matches it.
        const auto lowBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(actualSize));
        return expected == lowBits;
    }
    return expected == actualSize;
}

bool DateTestFires(int dateMode, std::string_view sourceDate, std::string_view destinationDate) {
    if (destinationDate.empty()) return false;
    // Mode 0 fires on any difference, 1 to 6 when the destination is older, 7 to 12 when it is
    // newer.
    if (dateMode == 0) return destinationDate != sourceDate;
    if (dateMode >= 1 && dateMode <= 6) return destinationDate < sourceDate;
    if (dateMode >= 7 && dateMode <= 12) return destinationDate > sourceDate;
    return false;
}

}  // namespace vantro
