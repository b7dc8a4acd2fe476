#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/printable_text.h"

namespace vantro::cli {

// The terminal shows names as the logs write them.
using vantro::PrintableText;

// The first bytes of an already printable text that fill at most columns places (one per code
// point; wide characters are rare in paths and only make the line a little longer).
[[nodiscard]] std::string_view FitToColumns(std::string_view printable, std::size_t columns);

// A size for people: "512 B", "1.5 KiB", "2.0 GiB".
[[nodiscard]] std::string ByteText(std::int64_t bytes);

}  // namespace vantro::cli
