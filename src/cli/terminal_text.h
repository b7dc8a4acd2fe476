#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/printable_text.h"

namespace vantro::cli {

// The terminal shows names as the logs write them.
using vantro::PrintableText;

// The first bytes of an already printable text that fill at most columns places (one per code
// point; wide characters are rare in paths and only make the line a little longer).
[[nodiscard]] std::string_view FitToColumns(std::string_view printable, std::size_t columns);

}  // namespace vantro::cli
