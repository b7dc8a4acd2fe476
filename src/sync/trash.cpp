// Moving a file to the freedesktop.org trash, with the .trashinfo record that lets a desktop restore
// it. GIO's local implementation moves the entry itself (a link stays a link) and fails rather than
// copy across file systems.
#include <gio/gio.h>

#include <cerrno>

#include "sync/file_operations.h"
#include "sync/removal_check.h"

namespace vantro {

namespace {

int ErrnoOf(const GError* error) {
    if (error == nullptr || error->domain != G_IO_ERROR) return EIO;
    switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return ENOENT;
        case G_IO_ERROR_EXISTS:
            return EEXIST;
        case G_IO_ERROR_IS_DIRECTORY:
            return EISDIR;
        case G_IO_ERROR_NOT_DIRECTORY:
            return ENOTDIR;
        case G_IO_ERROR_NOT_EMPTY:
            return ENOTEMPTY;
        case G_IO_ERROR_PERMISSION_DENIED:
            return EACCES;
        case G_IO_ERROR_NO_SPACE:
            return ENOSPC;
        case G_IO_ERROR_READ_ONLY:
            return EROFS;
        case G_IO_ERROR_NOT_SUPPORTED:
            return EOPNOTSUPP;
        case G_IO_ERROR_FILENAME_TOO_LONG:
            return ENAMETOOLONG;
        case G_IO_ERROR_INVALID_FILENAME:
            return EINVAL;
        case G_IO_ERROR_TOO_MANY_LINKS:
            return ELOOP;
        case G_IO_ERROR_BUSY:
            return EBUSY;
        case G_IO_ERROR_CANCELLED:
            return ECANCELED;
        default:
            return EIO;
    }
}

}  // namespace

std::string HomeTrashFolder() {
    return std::string(g_get_user_data_dir()) + "/Trash";
}

Status RecycleFile(const std::string& path, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(path, protection, "trash"); !prepared) return prepared;
    // The local file system directly: no GIO modules, no session bus, the path's bytes unchanged.
    GFile* file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
    GError* error = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &error) != FALSE;
    g_object_unref(file);
    if (trashed) return {};
    const int code = ErrnoOf(error);
    g_clear_error(&error);
    return OsError{code, "trash", path};
}

}  // namespace vantro
