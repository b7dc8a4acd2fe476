#pragma once

#include <cstdint>
#include <string>

namespace vantro {

// A modification time as local "%04d-%02d-%02d %02d:%02d:%02d", moved by offsetMinutes; "" when the
// time cannot be shown.
[[nodiscard]] std::string FormatLocalDate(std::int64_t utcSeconds, int offsetMinutes = 0);

}  // namespace vantro
