#pragma once

#include <string>
#include <string_view>

namespace vantro {

// True when a row's path stays below the root it is joined to: not absolute, no "." or ".." component,
// no NUL byte. The empty path (the root's own folder row) stays below it.
[[nodiscard]] bool RelativePathStaysInside(std::string_view relativePath);

}  // namespace vantro
