// Moving a file to the freedesktop.org trash, with the .trashinfo record that lets a desktop restore
// it. GIO's local implementation moves the entry itself (a link stays a link) and fails rather than
// copy across file systems.
#include <gio/gio.h>

#include <cerrno>

#include "sync/entry_place.h"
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

namespace {

// The trash takes a path. The entry's folder is looked up by its path and must be the very folder the
// run holds (device and inode) before the entry is handed over; a link swapped in between that look
// and the trash's own lookup would still be followed. That window is a few system calls wide, and what
// could be moved is only an entry of the swapped-in folder with this same name, moved into our own
// trash, where it can be restored: no content is destroyed or written, unlike a deletion or a copy.
Status CheckFolderStillHeld(const EntryPlace& entry, const std::string& folderPath) {
    const Result<fs::FolderHandle> named = fs::OpenRoot(folderPath, fs::FolderUse::Reach);
    if (!named) return OsError{named.Error().Code, "trash", entry.Shown};
    const Result<EntryInfo> namedInfo = fs::LookAtFolder(named.Value(), folderPath);
    const Result<EntryInfo> heldInfo = fs::LookAtFolder(*entry.Folder, folderPath);
    if (!namedInfo) return OsError{namedInfo.Error().Code, "trash", entry.Shown};
    if (!heldInfo) return OsError{heldInfo.Error().Code, "trash", entry.Shown};
    if (namedInfo->Identity != heldInfo->Identity) return OsError{ELOOP, "trash", entry.Shown};
    return {};
}

Status TrashPath(const std::string& path) {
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

}  // namespace

Status RecycleEntry(const EntryPlace& entry, const std::string& folderPath, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(entry, protection, "trash"); !prepared) return prepared;
    std::string path = folderPath;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(entry.Name);
    // Paths past the system's limit cannot be handed over at all.
    if (path.size() >= 4096) return OsError{ENAMETOOLONG, "trash", entry.Shown};
    if (Status held = CheckFolderStillHeld(entry, folderPath); !held) return held;
    return TrashPath(path);
}

Status RecycleFile(const std::string& path, WriteProtection protection) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return place.Error();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return RecycleEntry(place->Place(), folder, protection);
}

}  // namespace vantro
