#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantro::cli {

// File names are bytes and may come from anyone: before a name reaches a terminal, control
// characters, invalid UTF-8, backslashes and the bidirectional overrides are written as escapes, so
// no name can move the cursor, rewrite the screen or disguise itself. Valid printable UTF-8 passes.
[[nodiscard]] std::string PrintableText(std::string_view bytes);

// The first bytes of an already printable text that fill at most columns places (one per code
// point; wide characters are rare in paths and only make the line a little longer).
[[nodiscard]] std::string_view FitToColumns(std::string_view printable, std::size_t columns);

}  // namespace vantro::cli
