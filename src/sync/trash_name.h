#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names and records of entries in a freedesktop.org trash.
namespace vantro::sync {

// What a record's name adds to the name of the entry it tells about.
inline constexpr std::string_view kTrashRecordSuffix = ".trashinfo";

// The name an entry takes in the trash's files/ on the attempt-th try: its own name, then name.2,
// name.3, ... A name that, with the record's ".trashinfo", would not fit in nameLimit bytes is cut:
// its extension kept where it is short, the rest shortened at a character boundary, so a UTF-8 name
// stays UTF-8. The record keeps the full original path, so nothing is lost by the cut.
[[nodiscard]] std::string TrashName(std::string_view name, int attempt, std::size_t nameLimit);

// A path as a record's "Path=" keeps it: every byte outside the unreserved set and "/" as %XX.
[[nodiscard]] std::string EscapedTrashPath(std::string_view path);

}  // namespace vantro::sync
