#pragma once

#include <optional>
#include <string>

#include "engine/sync_settings.h"

namespace vantro::cli {

// The job options given on the command line. Each is set only when its flag was given, so the same
// choices can be laid over the program's defaults, the user's settings or a task.
struct SettingsOverrides {
    std::optional<bool> AddMaster;
    std::optional<bool> CheckSize;
    std::optional<bool> CheckDate;     // --no-date
    std::optional<int> DateMode;       // also switches the date test on
    std::optional<int> CompareMethod;  // also switches the content test on
    std::optional<bool> RemoveSlave;
    std::optional<bool> EmptyFolders;
    std::optional<std::string> Name;
    std::optional<std::string> Extension;
    std::optional<bool> AskOperation;
    std::optional<bool> Recycle;
    std::optional<bool> IgnoreProtection;
    std::optional<bool> CopyNoWindows;
    std::optional<int> CopyBuffer;
    std::optional<bool> CopyFirst;
    std::optional<bool> SkipHidden;
    std::optional<int> DateToleranceSeconds;  // --modify-window
    std::optional<Durability> Flush;  // a setting of this run only

    void ApplyTo(SyncSettings& settings) const;
};

// An empty name or extension filter means every file, as before every run of the window.
void ApplyEmptyFilterRule(SyncSettings& settings);

}  // namespace vantro::cli
