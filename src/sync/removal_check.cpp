/*
 * Decides from a single look at the entry whether its removal may go ahead, and at most adds the
 * owner's write bit; the removal itself is left to the caller.
 */
#include "sync/removal_check.h"

#include <cerrno>

namespace vantro::sync {

namespace {

constexpr unsigned kOwnerWrite = 0200;

}  // namespace

Status PrepareRemoval(const EntryPlace& entry, WriteProtection protection, std::string_view operation) {
    const Result<EntryInfo> info = fs::LookAt(*entry.Folder, entry.Name, entry.Shown);
    if (!info) return info.Error();
    if (info->Kind == EntryKind::Missing) return OsError{ENOENT, "lstat", entry.Shown};
    if (info->Kind == EntryKind::Folder) return OsError{EISDIR, operation, entry.Shown};
    // Only the owner's bit counts: 0644 passes here, while 0464 & 0200 is 0 and goes on to the
    // protection check.
    if (info->Kind == EntryKind::Link || (info->Permissions & kOwnerWrite) != 0) return {};
    if (protection == WriteProtection::Respect) return OsError{EACCES, operation, entry.Shown};
    // Failures are left to the removal, which then says why.
    static_cast<void>(fs::SetEntryPermissions(*entry.Folder, entry.Name, info->Permissions | kOwnerWrite, entry.Shown));
    return {};
}

}  // namespace vantro::sync
