#include "sync/entry_replacement.h"

#include <atomic>
#include <cerrno>
#include <vector>

#include <fmt/format.h>

#include "sync/file_operations.h"

namespace vantro {

namespace {

WriteProtection ProtectionOf(const SyncSettings& settings) {
    return settings.IgnoreProtection ? WriteProtection::Ignore : WriteProtection::Respect;
}

Status RemoveOne(const EntryPlace& place, const std::string& folderShown, const SyncSettings& settings) {
    return settings.Recycle ? RecycleEntry(place, folderShown, ProtectionOf(settings))
                            : DeleteEntry(place, ProtectionOf(settings));
}

Status RemoveFolderTree(const fs::FolderHandle& parent, std::string_view name, const std::string& shown,
                        const SyncSettings& settings) {
    Result<fs::FolderHandle> folder = fs::OpenFolder(parent, name, fs::FolderUse::List, shown);
    if (!folder) return folder.Error();
    std::vector<std::string> names;
    if (Status listed = fs::ListFolder(
            folder.Value(),
            [&names](const fs::ListedEntry& entry) { names.emplace_back(entry.Name, entry.NameLength); }, shown);
        !listed)
        return listed;
    const std::string inside = shown + "/";
    for (const std::string& entryName : names) {
        const std::string entryShown = inside + entryName;
        const Result<EntryInfo> info = fs::LookAt(folder.Value(), entryName, entryShown);
        if (!info) return info.Error();
        if (info->Kind == EntryKind::Missing) continue;
        Status removed = info->Kind == EntryKind::Folder
                             ? RemoveFolderTree(folder.Value(), entryName, entryShown, settings)
                             : RemoveOne(EntryPlace{&folder.Value(), entryName, entryShown}, inside, settings);
        if (!removed) return removed;
    }
    return fs::RemoveFolder(parent, name, shown);
}

std::atomic<unsigned long> nextRespelling{0};

}  // namespace

Status RemoveForReplacement(const EntryPlace& place, const std::string& folderShown, const SyncSettings& settings) {
    const Result<EntryInfo> info = fs::LookAt(*place.Folder, place.Name, place.Shown);
    if (!info) return info.Error();
    if (info->Kind == EntryKind::Missing) return {};
    if (info->Kind == EntryKind::Folder) return RemoveFolderTree(*place.Folder, place.Name, place.Shown, settings);
    return RemoveOne(place, folderShown, settings);
}

Status Respell(const fs::FolderHandle& folder, std::string_view from, std::string_view to, std::string_view shownPath) {
    // Not the temporary copies' prefix: a sweep of those must never take a user's entry caught here.
    const std::string between = fmt::format(".vantro-respelling.{}.{}", fs::CurrentProcessNumber(),
                                            nextRespelling.fetch_add(1, std::memory_order_relaxed));
    if (Status moved = fs::Rename(folder, from, folder, between, fs::RenameRule::NeverReplace, shownPath); !moved)
        return moved;
    Status named = fs::Rename(folder, between, folder, to, fs::RenameRule::NeverReplace, shownPath);
    // The entry keeps its old name rather than the one in between.
    if (!named) static_cast<void>(fs::Rename(folder, between, folder, from, fs::RenameRule::NeverReplace, shownPath));
    return named;
}

Result<bool> ListingHoldsName(const fs::FolderHandle& folder, std::string_view name, std::string_view shownPath) {
    bool found = false;
    if (Status listed = fs::ListFolder(
            folder,
            [&found, name](const fs::ListedEntry& entry) {
                if (std::string_view(entry.Name, entry.NameLength) == name) found = true;
            },
            shownPath);
        !listed)
        return listed.Error();
    return found;
}

}  // namespace vantro
