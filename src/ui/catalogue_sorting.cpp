#include "ui/catalogue_sorting.h"

#include <locale.h>
#include <wctype.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vantro {

namespace {

std::string_view Cell(const FileEntry& entry, CatalogueColumn column) {
    switch (column) {
        case CatalogueColumn::RelativePath:
            return entry.RelativePath;
        case CatalogueColumn::SizeText:
            return entry.SizeText;
        case CatalogueColumn::DateText:
            return entry.DateText;
    }
    return {};
}

template <typename Number>
int CompareNumbers(Number a, Number b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// strtoll on a copy, as the cells are not zero-terminated. Out-of-range values clamp, as strtoll
// does, so a huge size still sorts after every smaller one.
long long IntegerValue(std::string_view text) {
    const std::string copy(text);
    return std::strtoll(copy.c_str(), nullptr, 10);
}

double FloatingValue(std::string_view text) {
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    return std::isnan(value) ? 0.0 : value;  // "nan" would break the order
}

locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// One character of a UTF-8 text: its code point, or for a byte that does not start a valid
// sequence, the byte itself above every code point (so such names still sort consistently).
std::uint32_t NextCharacter(std::string_view text, std::size_t& position) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(position);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    }
    if (length != 0 && position + length <= text.size()) {
        bool valid = true;
        for (std::size_t i = 1; i < length && valid; ++i) {
            const unsigned char next = byte(position + i);
            valid = (next & 0xC0u) == 0x80u;
            value = (value << 6) | (next & 0x3Fu);
        }
        const std::uint32_t smallest = length == 2 ? 0x80u : (length == 3 ? 0x800u : 0x10000u);
        if (valid && value >= smallest && value <= 0x10FFFFu && (value < 0xD800u || value > 0xDFFFu)) {
            position += length;
            return value;
        }
    }
    ++position;
    return 0x110000u + lead;
}

std::uint32_t Upper(std::uint32_t character) {
    if (character < 0x80u) return (character >= 'a' && character <= 'z') ? character - ('a' - 'A') : character;
    const locale_t locale = Utf8Locale();
    if (character > 0x10FFFFu || locale == static_cast<locale_t>(nullptr)) return character;
    return static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(character), locale));
}

int CompareIgnoringCase(std::string_view first, std::string_view second) {
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < first.size() && b < second.size()) {
        const auto byteA = static_cast<unsigned char>(first[a]);
        const auto byteB = static_cast<unsigned char>(second[b]);
        std::uint32_t upperA = 0;
        std::uint32_t upperB = 0;
        if (byteA < 0x80u && byteB < 0x80u) {
            // Most names are ASCII: no decoding, no locale.
            upperA = Upper(byteA);
            upperB = Upper(byteB);
            ++a;
            ++b;
        } else {
            upperA = Upper(NextCharacter(first, a));
            upperB = Upper(NextCharacter(second, b));
        }
        if (upperA != upperB) return upperA < upperB ? -1 : 1;
    }
    const bool firstLeft = a < first.size();
    const bool secondLeft = b < second.size();
    if (firstLeft == secondLeft) return 0;
    return firstLeft ? 1 : -1;  // a prefix sorts first
}

}  // namespace

CompareKind CompareKindOfColumn(CatalogueColumn column) {
    return column == CatalogueColumn::SizeText ? CompareKind::Integer : CompareKind::TextIgnoringCase;
}

int CompareCells(std::string_view first, std::string_view second, CompareKind kind) {
    switch (kind) {
        case CompareKind::Integer:
            return CompareNumbers(IntegerValue(first), IntegerValue(second));
        case CompareKind::FloatingPoint:
            return CompareNumbers(FloatingValue(first), FloatingValue(second));
        case CompareKind::Text: {
            const int result = first.compare(second);
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
        case CompareKind::TextIgnoringCase:
            return CompareIgnoringCase(first, second);
    }
    return 0;
}

RowLess CatalogueComparator(CatalogueColumn column, SortDirection direction, CompareKind kind) {
    if (direction == SortDirection::Ascending) {
        return [column, kind](const FileEntry& a, const FileEntry& b) {
            return CompareCells(Cell(a, column), Cell(b, column), kind) < 0;
        };
    }
    return [column, kind](const FileEntry& a, const FileEntry& b) {
        return CompareCells(Cell(a, column), Cell(b, column), kind) > 0;
    };
}

void SortCatalogue(FolderCatalogue& catalogue, CatalogueColumn column, SortDirection direction, CompareKind kind) {
    catalogue.Sort(CatalogueComparator(column, direction, kind));
}

}  // namespace vantro
