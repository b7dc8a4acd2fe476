/*
 * Rewrites arbitrary bytes as displayable text in one forward pass. Each step decodes one UTF-8
 * sequence, then copies it, doubles it if it is a backslash, or escapes it if its code point is a
 * control or direction character. A byte that starts no valid sequence is escaped by itself.
 * Doubling backslashes keeps a name that literally contains an escape's characters distinct from a
 * real escape.
 */
#include "base/printable_text.h"

#include <fmt/format.h>

#include <cstdint>

namespace vantro {

namespace {

// Length of the UTF-8 sequence starting at bytes[at] and its code point, or 0 when it is not a
// valid, shortest-form sequence of a Unicode scalar value.
std::size_t DecodeUtf8(std::string_view bytes, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which would otherwise read past the end when a sequence is cut short.
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte
    // sequence needs. Surrogates and values above 0x10FFFF are refused too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

bool NeedsEscape(char32_t codePoint) {
    if (codePoint < 0x20 || codePoint == 0x7F) return true;                              // C0 controls, DEL
    if (codePoint >= 0x80 && codePoint <= 0x9F) return true;                             // C1 controls (CSI is 0x9B)
    if (codePoint >= 0x202A && codePoint <= 0x202E) return true;                         // bidirectional embeddings
    if (codePoint >= 0x2066 && codePoint <= 0x2069) return true;                         // bidirectional isolates
    if (codePoint == 0x200E || codePoint == 0x200F || codePoint == 0x061C) return true;  // direction marks
    return false;
}

void AppendEscape(std::string& out, char32_t codePoint) {
    switch (codePoint) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (codePoint < 0x80)
        out += fmt::format("\\x{:02x}", static_cast<unsigned>(codePoint));
    else
        out += fmt::format("\\u{{{:04x}}}", static_cast<std::uint32_t>(codePoint));
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(bytes, at, codePoint);
        if (length == 0) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(bytes[at]));
            // Advances one byte only, so valid text after a broken lead survives: E2 41 gives \xe2
            // and then A.
            ++at;
            continue;
        }
        if (codePoint == '\\')
            out += "\\\\";
        else if (NeedsEscape(codePoint))
            AppendEscape(out, codePoint);
        else
            out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace vantro
