/*
 * Judges a path by its text alone, one component at a time.
 */
#include "engine/relative_path.h"

namespace vantro {

bool IsConfinedRelativePath(std::string_view relativePath) {
    if (relativePath.starts_with('/')) return false;
    // A C call would take the path as ending at the NUL, so the text checked and the path used
    // would differ.
    if (relativePath.find('\0') != std::string_view::npos) return false;
    // "a/../b" is refused at its second component; "", "a//b" and "a/" pass, as an empty component
    // does not climb.
    while (!relativePath.empty()) {
        const std::size_t end = relativePath.find('/');
        const std::string_view component = relativePath.substr(0, end);
        if (component == "." || component == "..") return false;
        if (end == std::string_view::npos) break;
        relativePath.remove_prefix(end + 1);
    }
    return true;
}

}  // namespace vantro
