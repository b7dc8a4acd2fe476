// Moving a file to the freedesktop.org trash, with the .trashinfo record that lets a desktop restore
// it. The entry itself moves (a link stays a link), never across mounts: the move is one rename from
// the folder the run holds into the trash folders found and checked for it (trash_folders.h).
#include <cerrno>
#include <ctime>

#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/removal_check.h"
#include "sync/trash_folders.h"
#include "sync/trash_name.h"

namespace vantro::sync {

namespace {

constexpr int kMostNameAttempts = 10000;

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Claims a name in the trash by creating its record; the first free of name, name.2, name.3, ...,
// each cut to what the trash's file system takes with the record's suffix.
Result<std::string> ClaimName(const TrashFolders& trash, std::string_view name, const std::string& record,
                              const std::string& shown) {
    const Result<std::size_t> limit = fs::NameLimitOf(trash.Info, trash.Shown + "/info");
    if (!limit) return limit.Error();
    for (int attempt = 1; attempt < kMostNameAttempts; ++attempt) {
        const std::string candidate = TrashName(name, attempt, limit.Value());
        const std::string recordName = candidate + std::string(kTrashRecordSuffix);
        Result<fs::FileHandle> file = fs::CreateFile(trash.Info, recordName, 0600, shown);
        if (!file) {
            if (file.Error().Code == EEXIST) continue;
            return file.Error();
        }
        // A name taken in files/ without a record (another program's leftover) is passed too.
        const Result<EntryInfo> taken = fs::LookAt(trash.Files, candidate, shown);
        if (!taken || taken->Kind != EntryKind::Missing) {
            static_cast<void>(fs::RemoveFile(trash.Info, recordName, shown));
            continue;
        }
        Status written = fs::WriteAll(file.Value(), record.data(), record.size(), shown);
        if (written && file.Value().Close() != 0) written = LastOsError("close", shown);
        if (!written) {
            static_cast<void>(fs::RemoveFile(trash.Info, recordName, shown));
            return written.Error();
        }
        return candidate;
    }
    return OsError{EEXIST, "trash", shown};
}

// The failure as the entry's, keeping why the trash could not take it.
OsError TrashFailure(const OsError& error, const std::string& shown) {
    OsError failure{error.Code, "trash", shown};
    failure.Detail = error.Detail;
    return failure;
}

}  // namespace

// The entry is moved into the trash by one rename from the folder the run holds, so nothing is looked
// up by path and a link swapped in anywhere is never followed. The trash must be on the entry's own
// mount (the home trash, or the trash at the root of that mount): nothing is ever copied.
Status RecycleEntry(const EntryPlace& entry, const std::string& folderPath, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(entry, protection, "trash"); !prepared) return prepared;
    const Result<std::uint64_t> mount = fs::MountOf(*entry.Folder, entry.Shown);
    if (!mount) return mount.Error();
    const Result<TrashFolders> trash = TrashForMount(mount.Value());
    if (!trash) return TrashFailure(trash.Error(), entry.Shown);
    std::string path = folderPath;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(entry.Name);
    const std::string record =
        "[Trash Info]\nPath=" + EscapedTrashPath(path) + "\nDeletionDate=" + DeletionDate() + "\n";
    const Result<std::string> name = ClaimName(trash.Value(), entry.Name, record, entry.Shown);
    if (!name) return TrashFailure(name.Error(), entry.Shown);
    const std::string recordName = name.Value() + std::string(kTrashRecordSuffix);
    // The entry replaces an empty file made in its place in files/: a rename never puts a folder where
    // a file is (ENOTDIR), so a folder that took the entry's name since the look stays where it is.
    Result<fs::FileHandle> placeholder = fs::CreateFile(trash->Files, name.Value(), 0600, entry.Shown);
    if (placeholder) static_cast<void>(placeholder.Value().Close());
    const Status moved = placeholder ? fs::Rename(*entry.Folder, entry.Name, trash->Files, name.Value(),
                                                  fs::RenameRule::Replace, entry.Shown)
                                     : Status(placeholder.Error());
    if (!moved) {
        if (placeholder) static_cast<void>(fs::RemoveFile(trash->Files, name.Value(), entry.Shown));
        static_cast<void>(fs::RemoveFile(trash->Info, recordName, entry.Shown));
        OsError failure = TrashFailure(moved.Error(), entry.Shown);
        if (failure.Code == ENOTDIR) failure.Detail = "a folder took its name since it was looked at";
        return failure;
    }
    return {};
}

}  // namespace vantro::sync
