// Deleting files: directly, or as the shell would, respecting write protection.
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/removal_check.h"

namespace vantro::sync {

Status DeleteEntry(const EntryPlace& entry, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(entry, protection, "unlink"); !prepared) return prepared;
    return fs::RemoveFile(*entry.Folder, entry.Name, entry.Shown);
}

Status DeleteFileDirect(const std::string& path) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return place.Error();
    return fs::RemoveFile(*place->Place().Folder, place->Place().Name, path);
}

Status ShellDeleteFile(const std::string& path, WriteProtection protection) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return place.Error();
    return DeleteEntry(place->Place(), protection);
}

void MakeWritable(const std::string& path) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return;
    const EntryPlace entry = place->Place();
    const Result<EntryInfo> info = fs::LookAt(*entry.Folder, entry.Name, path);
    if (!info || info->Kind == EntryKind::Link || info->Kind == EntryKind::Missing || (info->Permissions & 0200) != 0)
        return;
    static_cast<void>(fs::SetEntryPermissions(*entry.Folder, entry.Name, info->Permissions | 0200, path));
}

}  // namespace vantro::sync
