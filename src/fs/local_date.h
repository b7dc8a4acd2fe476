#pragma once

#include <cstdint>
#include <string>

namespace vantro::fs {

// A modification time as local "%04d-%02d-%02d %02d:%02d:%02d", moved by offsetMinutes. Every 64-bit
// second has its text (years past 9999 take more digits), as file systems may keep any of them.
[[nodiscard]] std::string FormatLocalDate(std::int64_t utcSeconds, int offsetMinutes = 0);

}  // namespace vantro::fs
