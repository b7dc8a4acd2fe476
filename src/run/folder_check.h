#pragma once

#include <optional>
#include <string>

#include "engine/folder_selection.h"
#include "engine/sync_settings.h"
#include "engine/text_lookup.h"
#include "run/layer_names.h"

namespace vantro::run {

// Analyze checks the two folder texts only; Synchronize checks the folder lists when both hold rows.
enum class FolderCheckMode { Analyze, Synchronize };

// What the window does after showing the refusal's warning.
enum class RefusalFollowUp {
    None,
    BrowseSource,
    BrowseDestination,
    FocusSourceFolder,
    FocusDestinationFolder,
    FocusSourceList,
    FocusDestinationList,
};

struct FolderRefusal {
    std::string Message;
    RefusalFollowUp FollowUp = RefusalFollowUp::None;
};

// The check before Analyze and Synchronize: empty, missing or identical folders are refused with the
// message to show. When the run may start, an empty name or extension filter becomes "*".
[[nodiscard]] std::optional<FolderRefusal> CheckFolderSelection(const FolderSelection& selection, FolderCheckMode mode,
                                                                const TextLookup& texts, SyncSettings& settings);

}  // namespace vantro::run
