// Finding the trash for an entry and checking every folder of it before anything is put there.
#include "sync/trash_folders.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fs/mount_table.h"
#include "sync/file_operations.h"

namespace vantro::sync {

namespace {

constexpr unsigned kPrivateFolder = 0700;
constexpr unsigned kStickyBit = 01000;
constexpr unsigned kGroupOrOthersWrite = 0022;

OsError Refusal(int code, const std::string& shown, std::string why) {
    OsError error{code, "trash", shown};
    error.Detail = std::move(why);
    return error;
}

// A failure to open a trash folder, with what was found there when that is the reason.
OsError Explained(const OsError& error, const std::string& shown) {
    if (error.Code == ELOOP) return Refusal(ELOOP, shown, shown + " is a link, not a trash folder");
    if (error.Code == ENOTDIR) return Refusal(ENOTDIR, shown, shown + " is not a folder");
    OsError explained = error;
    if (explained.Detail.empty()) explained.Detail = "cannot open the trash folder " + shown;
    return explained;
}

// Only a folder of the effective user, which nobody else may write to, on the entry's mount may hold
// what is trashed: checked on the handle that is then used.
Status CheckOwnFolder(const fs::FolderHandle& folder, const std::string& shown, std::uint64_t mount) {
    const Result<EntryInfo> info = fs::LookAtFolder(folder, shown);
    if (!info) return info.Error();
    if (info->Owner != fs::EffectiveUser())
        return Refusal(EPERM, shown, "the trash folder " + shown + " belongs to user " + std::to_string(info->Owner));
    if ((info->Permissions & kGroupOrOthersWrite) != 0)
        return Refusal(EPERM, shown, "others may write to the trash folder " + shown);
    const Result<std::uint64_t> on = fs::MountOf(folder, shown);
    if (!on) return on.Error();
    if (on.Value() != mount) return Refusal(EXDEV, shown, "the trash folder " + shown + " is on another mount");
    return {};
}

// A folder of the trash, never through a link; made private when it is missing.
Result<fs::FolderHandle> OwnTrashFolder(const fs::FolderHandle& parent, const std::string& name,
                                        const std::string& shown, std::uint64_t mount) {
    Result<fs::FolderHandle> opened = fs::OpenFolder(parent, name, fs::FolderUse::Reach, shown);
    if (!opened && opened.Error().Code == ENOENT) {
        const Status made = fs::CreateFolder(parent, name, kPrivateFolder, shown);
        if (!made && made.Error().Code != EEXIST)
            return Refusal(made.Error().Code, shown, "cannot make the trash folder " + shown);
        opened = fs::OpenFolder(parent, name, fs::FolderUse::Reach, shown);
    }
    if (!opened) return Explained(opened.Error(), shown);
    if (Status checked = CheckOwnFolder(opened.Value(), shown, mount); !checked) return checked.Error();
    return opened;
}

Result<TrashFolders> OpenTrash(const fs::FolderHandle& parent, const std::string& name, const std::string& shown,
                               std::uint64_t mount) {
    const Result<fs::FolderHandle> trash = OwnTrashFolder(parent, name, shown, mount);
    if (!trash) return trash.Error();
    Result<fs::FolderHandle> files = OwnTrashFolder(trash.Value(), "files", shown + "/files", mount);
    if (!files) return files.Error();
    Result<fs::FolderHandle> info = OwnTrashFolder(trash.Value(), "info", shown + "/info", mount);
    if (!info) return info.Error();
    return TrashFolders{std::move(files.Value()), std::move(info.Value()), shown};
}

// $XDG_DATA_HOME, or $HOME/.local/share when that is unset or not absolute; "" without either.
std::string DataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The data home as far as it exists: its deepest folder there is, and the names still missing below.
struct ReachedFolder {
    fs::FolderHandle Folder;
    std::string Shown;
    std::vector<std::string> Missing;  // top first
};

Result<ReachedFolder> ReachExisting(std::string path) {
    std::vector<std::string> missing;
    for (;;) {
        Result<fs::FolderHandle> opened = fs::OpenRoot(path, fs::FolderUse::Reach);
        if (opened) return ReachedFolder{std::move(opened.Value()), path, std::move(missing)};
        const std::size_t slash = path.rfind('/');
        if (opened.Error().Code != ENOENT || slash == std::string::npos || path == "/")
            return Refusal(opened.Error().Code, path, "cannot reach " + path + " for the home trash");
        if (slash + 1 < path.size()) missing.insert(missing.begin(), path.substr(slash + 1));
        path = WithoutTrailingSlashes(slash == 0 ? "/" : path.substr(0, slash));
    }
}

// Makes the data home's missing folders as the base directory specification asks: private.
Result<fs::FolderHandle> MakeMissing(ReachedFolder reached) {
    fs::FolderHandle folder = std::move(reached.Folder);
    std::string shown = reached.Shown;
    for (const std::string& name : reached.Missing) {
        if (shown != "/") shown += '/';
        shown += name;
        const Status made = fs::CreateFolder(folder, name, kPrivateFolder, shown);
        if (!made && made.Error().Code != EEXIST)
            return Refusal(made.Error().Code, shown, "cannot make " + shown + " for the home trash");
        Result<fs::FolderHandle> opened = fs::OpenFolder(folder, name, fs::FolderUse::Reach, shown);
        if (!opened) return Explained(opened.Error(), shown);
        folder = std::move(opened.Value());
    }
    return folder;
}

// The trash at the root of the mount, as this process sees it: $root/.Trash/$uid where the
// administrator made a sticky .Trash, $root/.Trash-$uid where there is no .Trash at all.
Result<TrashFolders> MountTrash(std::uint64_t mount) {
    const Result<std::string> point = fs::MountPointOf(mount);
    if (!point) return Refusal(point.Error().Code, "", "the entry's mount is not in the mount table");
    const std::string& root = point.Value();
    const Result<fs::FolderHandle> top = fs::OpenRoot(root, fs::FolderUse::Reach);
    if (!top) return Refusal(top.Error().Code, root, "cannot open the mount point " + root);
    // The path leads to the mount's own root, or something changed since the table was read.
    const Result<std::uint64_t> topMount = fs::MountOf(top.Value(), root);
    const Result<fs::FolderHandle> above = fs::OpenParentFolder(top.Value(), root);
    const Result<std::uint64_t> aboveMount = above ? fs::MountOf(above.Value(), root) : above.Error();
    const Result<EntryInfo> topInfo = fs::LookAtFolder(top.Value(), root);
    const Result<EntryInfo> aboveInfo = above ? fs::LookAtFolder(above.Value(), root) : above.Error();
    if (!topMount || !aboveMount || !topInfo || !aboveInfo) return Refusal(EIO, root, "cannot look at " + root);
    const bool isRoot = aboveMount.Value() != mount || aboveInfo->Identity == topInfo->Identity;
    if (topMount.Value() != mount || !isRoot)
        return Refusal(EXDEV, root, root + " is no longer the root of the entry's mount");

    const std::string base = root == "/" ? "" : root;
    const std::string user = std::to_string(fs::EffectiveUser());
    const std::string sharedShown = base + "/.Trash";
    const Result<fs::FolderHandle> shared = fs::OpenFolder(top.Value(), ".Trash", fs::FolderUse::Reach, sharedShown);
    if (!shared && shared.Error().Code == ENOENT)
        return OpenTrash(top.Value(), ".Trash-" + user, base + "/.Trash-" + user, mount);
    if (!shared) return Explained(shared.Error(), sharedShown);
    const Result<EntryInfo> sharedInfo = fs::LookAtFolder(shared.Value(), sharedShown);
    if (!sharedInfo) return sharedInfo.Error();
    if ((sharedInfo->Permissions & kStickyBit) == 0)
        return Refusal(EPERM, sharedShown, "the shared trash " + sharedShown + " has no sticky bit");
    return OpenTrash(shared.Value(), user, sharedShown + "/" + user, mount);
}

}  // namespace

std::string HomeTrashFolder() {
    const std::string data = DataHome();
    return data.empty() ? std::string() : WithoutTrailingSlashes(data) + "/Trash";
}

Result<TrashFolders> TrashForMount(std::uint64_t mount) {
    const std::string data = DataHome();
    if (data.empty()) return Refusal(ENOENT, "", "neither XDG_DATA_HOME nor HOME tells where the home trash is");
    const std::string trashShown = HomeTrashFolder();
    Result<ReachedFolder> reached = ReachExisting(WithoutTrailingSlashes(data));
    if (!reached) return reached.Error();
    // The home trash is on the mount of its Trash folder, or of the folder it will be made in.
    Result<fs::FolderHandle> trash = OsError{ENOENT, "openat", trashShown};
    if (reached->Missing.empty()) trash = fs::OpenFolder(reached->Folder, "Trash", fs::FolderUse::Reach, trashShown);
    const Result<std::uint64_t> homeMount = fs::MountOf(trash ? trash.Value() : reached->Folder, trashShown);
    if (!homeMount) return homeMount.Error();
    if (homeMount.Value() != mount) return MountTrash(mount);
    // On the home trash's own mount the home trash is the only one, usable or not.
    if (!trash && trash.Error().Code != ENOENT) return Explained(trash.Error(), trashShown);
    Result<fs::FolderHandle> parent = MakeMissing(std::move(reached.Value()));
    if (!parent) return parent.Error();
    return OpenTrash(parent.Value(), "Trash", trashShown, mount);
}

}  // namespace vantro::sync
