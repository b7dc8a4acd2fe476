#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/sync_settings.h"
#include "fs/tree_access.h"
#include "sync/entry_place.h"
#include "sync/layer_names.h"

// What the copy does about the entry already standing at a row's name when it is not simply
// overwritten: one of another kind, or one spelt in another letter case.
namespace vantro::sync {

// Takes away the file or link at place so that a folder can be made there, by the run's own deletion
// rules (trash or not, write protection). folderShown names place's folder, ending with "/". A folder
// found there is left as it is: only the plan's own deletions ever empty a folder (folder_replacement.h).
[[nodiscard]] Status RemoveForReplacement(const EntryPlace& place, const std::string& folderShown,
                                          const SyncSettings& settings);

// Gives the entry `from` in folder the spelling `to`, which differs from it only in letter case. A
// file system that ignores case may take a direct rename for a rename onto the entry itself and
// change nothing, so the entry goes through a name of its own in between.
[[nodiscard]] Status Respell(const fs::FolderHandle& folder, std::string_view from, std::string_view to,
                             std::string_view shownPath);

// Whether folder's listing holds exactly name (a look by name may find another spelling of it).
[[nodiscard]] Result<bool> ListingHoldsName(const fs::FolderHandle& folder, std::string_view name,
                                            std::string_view shownPath);

}  // namespace vantro::sync
