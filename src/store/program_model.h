#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/option_table.h"
#include "engine/sync_settings.h"
#include "store/font_settings.h"
#include "store/layer_names.h"
#include "store/recent_tasks.h"

namespace vantro::store {

inline constexpr std::string_view kProgramName = "Vantro";
inline constexpr std::string_view kSettingsFileName = "Vantro.ini";

inline constexpr int kDateModeCount = OptionOf(&SyncSettings::DateMode).Choices;
inline constexpr int kEndActionCount = OptionOf(&SyncSettings::EndAction).Choices;

// A stored combo-box index: one of the `count` entries, or kNoSelection.
[[nodiscard]] constexpr int ComboSelection(int index, int count) {
    return index >= 0 && index < count ? index : kNoSelection;
}

// The state of the main window that the settings, task and storage files read and write, as plain
// values. The window maps it to its controls; vantro-cli and the tests use it without a window.
struct ProgramModel {
    // Folder histories: the items of the two folder combo boxes, most recently used first.
    std::vector<std::string> SourceHistory;
    std::vector<std::string> DestinationHistory;
    // The combo boxes' edit texts: the single source and destination folders.
    std::string SourceFolder;
    std::string DestinationFolder;
    // The folder lists; row i of each forms pair i.
    std::vector<std::string> SourceFolderList;
    std::vector<std::string> DestinationFolderList;

    RecentTasks Recent;

    // Check boxes, combo selections (DateMode and EndAction may be kNoSelection), filters and options.
    SyncSettings Settings;

    // Menu check marks. They start unchecked; the settings switch them on.
    bool EnableLog = false;
    bool ArchiveLog = false;
    // Archived logs of each kind kept when a new one is made; 0 keeps all.
    int ArchiveLogKeep = 30;
    // The most all archived logs together may hold, in MiB, the oldest removed first; 0 no limit.
    int ArchiveLogMaxMB = 1024;
    bool FolderListsShown = false;

    FontSettings Fonts;

    // "MAX", "left;top;right;bottom", or "" while the window keeps its template place.
    std::string WindowPosition;

    // The current interface language; the default-language flag says no language was chosen.
    std::string LanguageName;
    bool DefaultLanguage = true;

    // Both end with "/".
    std::string ProgramFolder;
    std::string StorageFolder;
    // Where the log folder goes: the per-user state folder, or the storage folder where SavePath.ini
    // puts the storage elsewhere. Empty: the storage folder.
    std::string LogStorageFolder;

    // The task file last opened or saved; empty when none.
    std::string CurrentTaskPath;
    std::string Title{kProgramName};
};

[[nodiscard]] inline std::string SettingsFilePath(const ProgramModel& model) {
    return model.StorageFolder + std::string(kSettingsFileName);
}

}  // namespace vantro::store
