// File names reach the terminal only through PrintableText: whatever the bytes, what comes out is
// valid UTF-8 without a control character, a bidirectional override or a lone escape, and cutting it
// to a width never splits a character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/terminal_text.h"

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xe  ? 3
                         : (byte >> 3) == 0x1e ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
    return length;
}

void CheckPrintable(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) std::abort();
        const auto byte = static_cast<unsigned char>(text[i]);
        if (length == 1 && (byte < 0x20 || byte == 0x7f)) std::abort();
        // C1 controls (U+0080..U+009F) and the bidirectional overrides and isolates.
        if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) std::abort();
        if (length == 3 && text.substr(i, 2) == "\xe2\x80") {
            const auto last = static_cast<unsigned char>(text[i + 2]);
            if (last >= 0xaa && last <= 0xae) std::abort();
        }
        if (length == 3 && text.substr(i, 2) == "\xe2\x81") {
            const auto last = static_cast<unsigned char>(text[i + 2]);
            if (last >= 0xa6 && last <= 0xa9) std::abort();
        }
        i += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string printable = vantro::cli::PrintableText(bytes);
    CheckPrintable(printable);
    const std::string_view cut = vantro::cli::FitToColumns(printable, size % 40);
    if (cut.size() > printable.size() || printable.compare(0, cut.size(), cut) != 0) std::abort();
    CheckPrintable(cut);
    return 0;
}
