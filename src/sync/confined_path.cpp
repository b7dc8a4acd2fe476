// Keeping every row of a run inside its root, whatever a catalogue (or a content file) says.
#include "sync/confined_path.h"

#include <vector>

namespace vantro {

namespace {

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t end = path.find('/');
        const std::string_view part = path.substr(0, end);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return parts;
}

}  // namespace

bool RelativePathStaysInside(std::string_view relativePath) {
    if (relativePath.starts_with('/')) return false;
    if (relativePath.find('\0') != std::string_view::npos) return false;
    for (const std::string_view part : Components(relativePath)) {
        if (part == "." || part == "..") return false;
    }
    return true;
}

}  // namespace vantro
