// Deleting files: directly, or as the shell would, respecting write protection.
#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/removal_check.h"

namespace vantro::sync {

Status DeleteEntry(const EntryPlace& entry, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(entry, protection, "unlink"); !prepared) return prepared;
    return fs::RemoveFile(*entry.Folder, entry.Name, entry.Shown);
}

// Unlike ShellDeleteFile, this goes to the removal without PrepareRemoval, so no write protection
// setting applies.
Status DeleteFileDirect(const std::string& path) {
    const Result<PathPlace> place = PathPlace::Open(path);
    // The place owns the open folder that its EntryPlace points into, so it has to stay alive
    // until the removal returns.
    if (!place) return place.Error();
    return fs::RemoveFile(*place->Place().Folder, place->Place().Name, path);
}

Status ShellDeleteFile(const std::string& path, WriteProtection protection) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return place.Error();
    return DeleteEntry(place->Place(), protection);
}

}  // namespace vantro::sync
