/*
 * Converts text between UTF-16 and UTF-8 in both directions without ever reporting an error: what
 * cannot be decoded becomes U+FFFD. Both directions stop at the first zero unit, so text behind an
 * embedded NUL is not converted. WideToUtf8 joins surrogate pairs itself and writes through
 * AppendUtf8, while Utf8ToWide reads through DecodeOne and writes through AppendUtf16. ASCII takes
 * a short path in each.
 */
#include <cstdint>

#include "store/profile_store.h"

namespace vantro::store {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte carries the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // What remains fits in 20 bits, ten for each half: U+1F600 leaves 0xF600 and becomes D83D
        // DE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (code >> 10));
        out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

struct Decoded {
    char32_t Code;
    std::size_t Length;  // bytes consumed; a bad sequence consumes its longest valid start (at least 1)
};

// One code point at bytes[at]; the well-formed sequences of the Unicode standard's table 3-7, so
// overlong forms, surrogates and values above U+10FFFF are bad.
Decoded DecodeOne(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    // The range allowed for the next byte; some lead bytes narrow it for the second byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // E0 followed by less than A0 would be an overlong form of a code below 0x800, and ED
        // followed by more than 9F a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // F0 needs at least 90 to reach 0x10000, and F4 at most 8F to stay within U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1};
    }
    for (std::size_t index = 1; index < length; ++index) {
        if (at + index >= bytes.size()) return {kReplacement, index};
        const auto next = static_cast<unsigned char>(bytes[at + index]);
        // The byte that does not fit is not consumed and is read again as a new start: E2 82 41
        // gives one U+FFFD and then "A".
        if (next < low || next > high) return {kReplacement, index};
        // The narrowed range holds for the second byte only.
        low = 0x80;
        high = 0xBF;
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

}  // namespace

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size() && text[at] != 0; ++at) {
        const char16_t unit = text[at];
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200, which is
            // U+1F600.
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[at + 1]} - 0xDC00));
            ++at;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // A half without its partner has no UTF-8 form.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// Malformed input gives one U+FFFD per maximal bad subpart (the Unicode standard's recommended
// practice, as the platform converters do), so nothing is dropped silently and nothing hangs.
std::u16string Utf8ToWide(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != 0) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++at;
            continue;
        }
        const Decoded decoded = DecodeOne(bytes, at);
        AppendUtf16(out, decoded.Code);
        at += decoded.Length;
    }
    return out;
}

}  // namespace vantro::store
