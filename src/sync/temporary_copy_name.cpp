/*
 * Cuts a path to its folder as a view into the caller's text.
 */
#include "sync/temporary_copy_name.h"

namespace vantro::sync {

std::string_view FolderPartOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // For "a/bc" slash is 1, so 2 characters stay.
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

}  // namespace vantro::sync
