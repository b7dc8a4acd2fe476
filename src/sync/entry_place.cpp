/*
 * Splits a path at its last slash into a folder, which it opens and holds, and a single name
 * within that folder.
 */
#include "sync/entry_place.h"

#include <cerrno>

namespace vantro::sync {

Result<PathPlace> PathPlace::Open(const std::string& path) {
    if (path.empty()) return OsError{ENOENT, "open", path};
    if (path.back() == '/') return OsError{EISDIR, "open", path};
    const std::size_t slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" because an empty prefix would lose the root, and "x/a" gives
    // "x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!fs::IsSingleName(name)) return OsError{EINVAL, "open", path};
    Result<fs::FolderHandle> opened = fs::OpenRoot(folder, fs::FolderUse::Reach);
    if (!opened) return OsError{opened.Error().Code, opened.Error().Operation, path};
    return PathPlace(std::move(opened.Value()), path, std::move(name));
}

}  // namespace vantro::sync
