#pragma once

#include <string>
#include <string_view>

namespace vantro {

// File names are bytes and may come from anyone: before a name reaches a terminal or a log, control
// characters, invalid UTF-8, backslashes and the bidirectional overrides are written as escapes, so
// no name can move the cursor, rewrite the screen, start a line of its own or disguise itself. Valid
// printable UTF-8 passes.
[[nodiscard]] std::string PrintableText(std::string_view bytes);

}  // namespace vantro
