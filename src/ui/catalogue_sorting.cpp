#include "ui/catalogue_sorting.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace vantro::ui {

namespace {

// A row's cell as the list shows it; a made text lives in scratch or dates until the next call.
std::string_view Cell(const FileEntry& entry, CatalogueColumn column, std::string& scratch, RowDateTexts& dates) {
    switch (column) {
        case CatalogueColumn::RelativePath:
            return entry.RelativePath;
        case CatalogueColumn::SizeText:
            if (entry.KeepsTexts) return entry.KeptSizeText;
            scratch = entry.SizeText();
            return scratch;
        case CatalogueColumn::DateText:
            return dates.Text(entry);
    }
    return {};
}

template <typename Number>
int CompareNumbers(Number a, Number b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// As strtoll reads a decimal text: leading white space, an optional sign, then digits; no digits
// give 0 and values beyond the 64-bit range clamp. Parsed in place, as sorting calls it millions
// of times.
long long IntegerValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr unsigned long long kLimit = 9223372036854775807ULL;
    const unsigned long long limit = negative ? kLimit + 1 : kLimit;
    unsigned long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned>(text[i] - '0');
        if (value > (limit - digit) / 10) {
            value = limit;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            }
            break;
        }
        value = value * 10 + digit;
    }
    if (!negative) return static_cast<long long>(value);
    return value == kLimit + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(value);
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
    if (lead < 0x80) {
        ++position;
        return lead;
    }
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
    // Identical bytes compare equal however they are read, so the common start is skipped at memory
    // speed. Decoding resumes at the last ASCII byte of it: such a byte is always a character of its
    // own, so both texts are read from there exactly as from their start.
    const std::size_t shorter = std::min(first.size(), second.size());
    std::size_t common = 0;
    while (common < shorter && first[common] == second[common]) ++common;
    while (common > 0 && static_cast<unsigned char>(first[common - 1]) >= 0x80u) --common;
    std::size_t a = common;
    std::size_t b = common;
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

void AppendUtf8(std::uint32_t character, std::string& out) {
    if (character < 0x80u) {
        out.push_back(static_cast<char>(character));
    } else if (character < 0x800u) {
        out.push_back(static_cast<char>(0xC0u | (character >> 6)));
        out.push_back(static_cast<char>(0x80u | (character & 0x3Fu)));
    } else if (character < 0x10000u) {
        out.push_back(static_cast<char>(0xE0u | (character >> 12)));
        out.push_back(static_cast<char>(0x80u | ((character >> 6) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | (character & 0x3Fu)));
    } else {
        out.push_back(static_cast<char>(0xF0u | (character >> 18)));
        out.push_back(static_cast<char>(0x80u | ((character >> 12) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | ((character >> 6) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | (character & 0x3Fu)));
    }
}

// A byte string whose plain byte order is the order of CompareIgnoringCase: the upper-cased
// characters in UTF-8 (whose byte order is the order of the characters), and a stray byte b as
// 0xF8 b, which no character's encoding starts with, so it sorts after all of them and by b.
void AppendCaseFoldedKey(std::string_view text, std::string& out) {
    for (std::size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80u) {
            out.push_back(static_cast<char>(Upper(byte)));
            ++position;
            continue;
        }
        const std::uint32_t character = NextCharacter(text, position);
        if (character >= 0x110000u) {
            out.push_back(static_cast<char>(0xF8u));
            out.push_back(static_cast<char>(character - 0x110000u));
        } else {
            AppendUtf8(Upper(character), out);
        }
    }
}

// Sorting a large catalogue through a comparator on its rows is bound by memory: every comparison
// visits two rows scattered over the heap. Keys computed once and laid out together sort several
// times faster; rows with equal keys keep their order in both directions.
template <typename Key>
std::vector<std::size_t> OrderByNumbers(const std::vector<Key>& keys, SortDirection direction) {
    std::vector<std::pair<Key, std::size_t>> slots(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) slots[i] = {keys[i], i};
    if (direction == SortDirection::Ascending) {
        std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
        });
    } else {
        std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
            return b.first < a.first || (!(a.first < b.first) && a.second < b.second);
        });
    }
    std::vector<std::size_t> order(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) order[i] = slots[i].second;
    return order;
}

struct TextKeys {
    std::string Bytes;
    std::vector<std::size_t> Offsets;  // one more than there are keys

    [[nodiscard]] std::string_view Key(std::size_t index) const {
        return std::string_view(Bytes).substr(Offsets[index], Offsets[index + 1] - Offsets[index]);
    }
};

std::vector<std::size_t> OrderByTexts(const TextKeys& keys, SortDirection direction) {
    // Everything a comparison needs sits in the slot; the key bytes are read only when the first
    // eight (big-endian in Prefix) are the same.
    struct Slot {
        std::uint64_t Prefix;
        std::size_t Offset;
        std::size_t Length;
        std::size_t Index;
    };
    const std::size_t count = keys.Offsets.size() - 1;
    std::vector<Slot> slots(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view key = keys.Key(i);
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < 8; ++k)
            prefix = (prefix << 8) | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
        slots[i] = Slot{prefix, keys.Offsets[i], key.size(), i};
    }
    const char* bytes = keys.Bytes.data();
    const auto compare = [bytes](const Slot& a, const Slot& b) -> int {
        if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix ? -1 : 1;
        // Equal prefixes: the first eight bytes (or the whole of a shorter key) are the same.
        const std::size_t skip = std::min<std::size_t>({8, a.Length, b.Length});
        const std::string_view first(bytes + a.Offset + skip, a.Length - skip);
        const std::string_view second(bytes + b.Offset + skip, b.Length - skip);
        return first.compare(second);
    };
    if (direction == SortDirection::Ascending) {
        std::sort(slots.begin(), slots.end(), [&](const Slot& a, const Slot& b) {
            const int result = compare(a, b);
            return result < 0 || (result == 0 && a.Index < b.Index);
        });
    } else {
        std::sort(slots.begin(), slots.end(), [&](const Slot& a, const Slot& b) {
            const int result = compare(a, b);
            return result > 0 || (result == 0 && a.Index < b.Index);
        });
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = slots[i].Index;
    return order;
}

// The rows' keys are read a row at a time: the catalogue is never copied, only its keys.
std::vector<std::size_t> SortedOrder(const FolderCatalogue& catalogue, CatalogueColumn column, SortDirection direction,
                                     CompareKind kind) {
    std::string scratch;
    RowDateTexts dates;
    switch (kind) {
        case CompareKind::Integer: {
            std::vector<long long> keys;
            keys.reserve(catalogue.Count());
            static_cast<void>(catalogue.VisitRows([&](const FileEntry& row) {
                // A size made from its number reads back as that number.
                keys.push_back(column == CatalogueColumn::SizeText && !row.KeepsTexts
                                   ? row.Size
                                   : IntegerValue(Cell(row, column, scratch, dates)));
            }));
            return OrderByNumbers(keys, direction);
        }
        case CompareKind::FloatingPoint: {
            std::vector<double> keys;
            keys.reserve(catalogue.Count());
            static_cast<void>(catalogue.VisitRows(
                [&](const FileEntry& row) { keys.push_back(FloatingValue(Cell(row, column, scratch, dates))); }));
            return OrderByNumbers(keys, direction);
        }
        case CompareKind::Text:
        case CompareKind::TextIgnoringCase:
            break;
    }
    TextKeys keys;
    keys.Offsets.reserve(catalogue.Count() + 1);
    keys.Offsets.push_back(0);
    static_cast<void>(catalogue.VisitRows([&](const FileEntry& row) {
        if (kind == CompareKind::Text) {
            keys.Bytes.append(Cell(row, column, scratch, dates));
        } else {
            AppendCaseFoldedKey(Cell(row, column, scratch, dates), keys.Bytes);
        }
        keys.Offsets.push_back(keys.Bytes.size());
    }));
    return OrderByTexts(keys, direction);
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
            std::string scratchA;
            std::string scratchB;
            RowDateTexts datesA;
            RowDateTexts datesB;
            return CompareCells(Cell(a, column, scratchA, datesA), Cell(b, column, scratchB, datesB), kind) < 0;
        };
    }
    return [column, kind](const FileEntry& a, const FileEntry& b) {
        std::string scratchA;
        std::string scratchB;
        RowDateTexts datesA;
        RowDateTexts datesB;
        return CompareCells(Cell(a, column, scratchA, datesA), Cell(b, column, scratchB, datesB), kind) > 0;
    };
}

void SortCatalogue(FolderCatalogue& catalogue, CatalogueColumn column, SortDirection direction, CompareKind kind) {
    const std::uint64_t revision = catalogue.Revision();
    const std::vector<std::size_t> order = SortedOrder(catalogue, column, direction, kind);
    // Rows that changed meanwhile (a run writing marks) are sorted as they are now, under the lock.
    if (!catalogue.Reorder(order, revision)) catalogue.Sort(CatalogueComparator(column, direction, kind));
}

}  // namespace vantro::ui
