#include "sync/entry_replacement.h"

#include <atomic>
#include <cerrno>

#include <fmt/format.h>

#include "sync/file_operations.h"

namespace vantro::sync {

namespace {

WriteProtection ProtectionOf(const SyncSettings& settings) {
    return settings.IgnoreProtection ? WriteProtection::Ignore : WriteProtection::Respect;
}

Status RemoveOne(const EntryPlace& place, const std::string& folderShown, const SyncSettings& settings) {
    return settings.Recycle ? RecycleEntry(place, folderShown, ProtectionOf(settings))
                            : DeleteEntry(place, ProtectionOf(settings));
}

std::atomic<unsigned long> nextRespelling{0};

}  // namespace

Status RemoveForReplacement(const EntryPlace& place, const std::string& folderShown, const SyncSettings& settings) {
    const Result<EntryInfo> info = fs::LookAt(*place.Folder, place.Name, place.Shown);
    if (!info) return info.Error();
    // A folder that took the name meanwhile is what the caller makes there; it is never taken away here.
    if (info->Kind == EntryKind::Missing || info->Kind == EntryKind::Folder) return {};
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

}  // namespace vantro::sync
