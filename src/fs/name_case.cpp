#include "fs/name_case.h"

#include <cstdint>

namespace vantro::fs {

namespace {

// Latin Extended-A (U+0100 to U+017F) pairs capital and small letters, the capital first; two runs
// start odd.
char32_t FoldExtendedALetter(char32_t c) {
    const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (oddRun) return (c % 2 == 1) ? c + 1 : c;
    return (c % 2 == 0) ? c + 1 : c;
}

// A letter of a two-byte sequence (U+0080 to U+07FF); ASCII is folded where it is met.
char32_t FoldLetter(char32_t c) {
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) return FoldExtendedALetter(c);
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded;
    FoldCaseInto(text, folded);
    return folded;
}

// Every letter this folds keeps its length (ASCII stays one byte, the two-byte letters stay two), so
// the text is copied once and changed in place.
void FoldCaseInto(std::string_view text, std::string& folded) {
    folded.assign(text);
    for (std::size_t i = 0; i < folded.size();) {
        const auto lead = static_cast<unsigned char>(folded[i]);
        if (lead < 0x80) {
            if (lead >= 'A' && lead <= 'Z') folded[i] = static_cast<char>(lead + 0x20);
            ++i;
            continue;
        }
        // Only two-byte sequences hold letters this folds; the rest is kept byte for byte.
        if ((lead & 0xE0) == 0xC0 && lead >= 0xC2 && i + 1 < folded.size() &&
            (static_cast<unsigned char>(folded[i + 1]) & 0xC0) == 0x80) {
            const char32_t c =
                (static_cast<char32_t>(lead & 0x1F) << 6) | (static_cast<unsigned char>(folded[i + 1]) & 0x3F);
            const char32_t lower = FoldLetter(c);
            folded[i] = static_cast<char>(0xC0 | (lower >> 6));
            folded[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
            i += 2;
            continue;
        }
        ++i;
    }
}

bool SameIgnoringCase(std::string_view first, std::string_view second) {
    return FoldCase(first) == FoldCase(second);
}

}  // namespace vantro::fs
