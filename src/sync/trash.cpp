// Moving a file to the freedesktop.org trash, with the .trashinfo record that lets a desktop restore
// it. The entry itself moves (a link stays a link), never across file systems. GIO's trash would take
// a path and look it up again, following any link swapped in meanwhile; so the move is done here,
// from the held folder, and GLib only tells where the home trash is.
#include <glib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "sync/entry_place.h"
#include "sync/file_operations.h"
#include "sync/removal_check.h"

namespace vantro {

std::string HomeTrashFolder() {
    return std::string(g_get_user_data_dir()) + "/Trash";
}

namespace {

constexpr unsigned kPrivateFolder = 0700;
constexpr unsigned kStickyBit = 01000;

// The trash's own folders are made as the freedesktop.org trash asks: private to the user.
Result<fs::FolderHandle> OpenOrMake(const fs::FolderHandle& parent, std::string_view name, const std::string& shown) {
    Result<fs::FolderHandle> opened = fs::OpenFolder(parent, name, fs::FolderUse::Reach, shown);
    if (opened || opened.Error().Code != ENOENT) return opened;
    if (Status made = fs::CreateFolder(parent, name, kPrivateFolder, shown); !made && made.Error().Code != EEXIST)
        return made.Error();
    return fs::OpenFolder(parent, name, fs::FolderUse::Reach, shown);
}

struct TrashFolders {
    fs::FolderHandle Files;
    fs::FolderHandle Info;
};

Result<TrashFolders> OpenTrash(const fs::FolderHandle& trash, const std::string& shown) {
    Result<fs::FolderHandle> files = OpenOrMake(trash, "files", shown + "/files");
    if (!files) return files.Error();
    Result<fs::FolderHandle> info = OpenOrMake(trash, "info", shown + "/info");
    if (!info) return info.Error();
    return TrashFolders{std::move(files.Value()), std::move(info.Value())};
}

std::uint64_t DeviceOf(const fs::FolderHandle& folder) {
    const Result<EntryInfo> info = fs::LookAtFolder(folder, {});
    return info ? info->Identity.Device : ~std::uint64_t{0};
}

// The home trash, when the entry lies on its file system.
std::optional<TrashFolders> HomeTrash(std::uint64_t device) {
    const std::string home = HomeTrashFolder();
    CreateFolderPath(home + "/");
    Result<fs::FolderHandle> trash = fs::OpenRoot(home, fs::FolderUse::Reach);
    if (!trash || DeviceOf(trash.Value()) != device) return std::nullopt;
    Result<TrashFolders> folders = OpenTrash(trash.Value(), home);
    if (!folders) return std::nullopt;
    return std::move(folders.Value());
}

// The trash at the top of the entry's own file system: $topdir/.Trash/$uid where the administrator
// made a sticky .Trash, otherwise $topdir/.Trash-$uid. The top is found by climbing from the held
// folder while the device stays the same, never by a path.
Result<TrashFolders> VolumeTrash(const fs::FolderHandle& folder, std::uint64_t device, const std::string& shown) {
    Result<fs::FolderHandle> top = fs::Duplicate(folder, shown);
    for (int level = 0; top && level < 4096; ++level) {
        Result<fs::FolderHandle> up = fs::OpenParentFolder(top.Value(), shown);
        if (!up || DeviceOf(up.Value()) != device) break;
        const Result<EntryInfo> here = fs::LookAtFolder(top.Value(), shown);
        const Result<EntryInfo> there = fs::LookAtFolder(up.Value(), shown);
        if (!here || !there || here->Identity == there->Identity) break;
        top = std::move(up);
    }
    if (!top) return top.Error();
    const std::string user = std::to_string(fs::EffectiveUser());
    const Result<EntryInfo> shared = fs::LookAt(top.Value(), ".Trash", shown);
    if (shared && shared->Kind == EntryKind::Folder && (shared->Permissions & kStickyBit) != 0) {
        if (Result<fs::FolderHandle> trashes = fs::OpenFolder(top.Value(), ".Trash", fs::FolderUse::Reach, shown)) {
            if (Result<fs::FolderHandle> own = OpenOrMake(trashes.Value(), user, shown)) {
                if (Result<TrashFolders> folders = OpenTrash(own.Value(), shown)) return folders;
            }
        }
    }
    Result<fs::FolderHandle> own = OpenOrMake(top.Value(), ".Trash-" + user, shown);
    if (!own) return own.Error();
    return OpenTrash(own.Value(), shown);
}

// The path as the trash record keeps it: bytes outside the unreserved set escaped.
std::string EscapedPath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("/-_.~!*'()", c) != nullptr) {
            escaped.push_back(c);
        } else {
            escaped.push_back('%');
            escaped.push_back(kDigits[byte >> 4]);
            escaped.push_back(kDigits[byte & 0x0f]);
        }
    }
    return escaped;
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Claims a name in the trash by creating its record; the first free of name, name.2, name.3, ...
Result<std::string> ClaimName(const TrashFolders& trash, std::string_view name, const std::string& record,
                              const std::string& shown) {
    for (int attempt = 1; attempt < 10000; ++attempt) {
        std::string candidate(name);
        if (attempt > 1) candidate += "." + std::to_string(attempt);
        const std::string recordName = candidate + ".trashinfo";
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

}  // namespace

// The entry is moved into the trash by one rename from the folder the run holds, so nothing is looked
// up by path and a link swapped in anywhere is never followed. The trash must lie on the entry's own
// file system (the home trash, or the trash at the top of its volume): nothing is ever copied.
Status RecycleEntry(const EntryPlace& entry, const std::string& folderPath, WriteProtection protection) {
    if (Status prepared = PrepareRemoval(entry, protection, "trash"); !prepared) return prepared;
    const Result<EntryInfo> looked = fs::LookAt(*entry.Folder, entry.Name, entry.Shown);
    if (!looked) return looked.Error();
    std::optional<TrashFolders> trash = HomeTrash(looked->Identity.Device);
    if (!trash) {
        Result<TrashFolders> volume = VolumeTrash(*entry.Folder, looked->Identity.Device, entry.Shown);
        if (!volume) return OsError{volume.Error().Code, "trash", entry.Shown};
        if (DeviceOf(volume->Files) != looked->Identity.Device) return OsError{EXDEV, "trash", entry.Shown};
        trash = std::move(volume.Value());
    }
    std::string path = folderPath;
    if (path.empty() || path.back() != '/') path += '/';
    path.append(entry.Name);
    const std::string record = "[Trash Info]\nPath=" + EscapedPath(path) + "\nDeletionDate=" + DeletionDate() + "\n";
    const Result<std::string> name = ClaimName(*trash, entry.Name, record, entry.Shown);
    if (!name) return OsError{name.Error().Code, "trash", entry.Shown};
    const Status moved =
        fs::Rename(*entry.Folder, entry.Name, trash->Files, name.Value(), fs::RenameRule::NeverReplace, entry.Shown);
    if (!moved) {
        static_cast<void>(fs::RemoveFile(trash->Info, name.Value() + ".trashinfo", entry.Shown));
        return OsError{moved.Error().Code, "trash", entry.Shown};
    }
    return {};
}

Status RecycleFile(const std::string& path, WriteProtection protection) {
    const Result<PathPlace> place = PathPlace::Open(path);
    if (!place) return place.Error();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return RecycleEntry(place->Place(), folder, protection);
}

}  // namespace vantro
