#include "fs/relative_path.h"

#include <cstring>

namespace vantro::fs {

// Most paths hold few dots, so only the places where one begins a component are looked at.
bool IsConfinedRelativePath(std::string_view relativePath) {
    if (relativePath.starts_with('/')) return false;
    if (std::memchr(relativePath.data(), '\0', relativePath.size()) != nullptr) return false;
    const char* const begin = relativePath.data();
    const char* const end = begin + relativePath.size();
    for (const char* dot = begin; dot < end;) {
        dot = static_cast<const char*>(std::memchr(dot, '.', static_cast<std::size_t>(end - dot)));
        if (dot == nullptr) break;
        const bool startsComponent = dot == begin || dot[-1] == '/';
        const char* after = dot + 1;
        if (startsComponent && after < end && *after == '.') ++after;
        if (startsComponent && (after == end || *after == '/')) return false;
        dot = after;
    }
    return true;
}

}  // namespace vantro::fs
