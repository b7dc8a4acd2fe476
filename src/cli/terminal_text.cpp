#include "cli/terminal_text.h"

namespace vantro::cli {

std::string_view FitToColumns(std::string_view printable, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < printable.size(); ++at) {
        // Count lead bytes only; continuation bytes belong to the code point before them.
        if ((static_cast<unsigned char>(printable[at]) & 0xC0) == 0x80) continue;
        if (used == columns) return printable.substr(0, at);
        ++used;
    }
    return printable;
}

}  // namespace vantro::cli
