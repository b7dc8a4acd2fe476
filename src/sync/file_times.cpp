#include <cerrno>

#include "sync/attribute_refusals.h"
#include "sync/entry_place.h"
#include "sync/file_operations.h"

namespace vantro::sync {

Status CopyEntryTimes(const EntryPlace& source, const EntryPlace& destination, AttributeRefusals* refusals) {
    const Result<EntryInfo> info = fs::LookAt(*source.Folder, source.Name, source.Shown);
    if (!info) return info.Error();
    if (info->Kind == EntryKind::Missing) return OsError{ENOENT, "lstat", source.Shown};
    return GiveEntryTimes(info.Value(), destination, refusals);
}

Status GiveEntryTimes(const EntryInfo& source, const EntryPlace& destination, AttributeRefusals* refusals) {
    if (Status set = fs::SetEntryTimes(*destination.Folder, destination.Name, source.AccessTime,
                                       source.ModificationTime, destination.Shown);
        !set)
        return set;
    // The copy has its name already: what the file system kept is looked at as after a rename.
    return KeepTimesAfterRename(source, destination, refusals);
}

}  // namespace vantro::sync
