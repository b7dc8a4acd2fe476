#pragma once

#include <string_view>

namespace vantro::fs {

// True when a catalogue row's path stays below the root it is joined to: not absolute, no "." or ".."
// component, no NUL byte. Rows from a content file are input like any other, and a path that climbs out
// of its root must never be compared, copied or deleted.
[[nodiscard]] bool IsConfinedRelativePath(std::string_view relativePath);

}  // namespace vantro::fs
