#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/layer_names.h"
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
    std::optional<bool> LogChangesOnly;
    std::optional<int> DateToleranceSeconds;  // --modify-window
    std::optional<Durability> Flush;          // a setting of this run only
    // --exclude PATTERN and --exclude-from FILE in the order given; added after the settings' or
    // the task's own patterns, so they come last and win.
    struct ExcludeSource {
        bool FromFile = false;
        std::string Text;
        bool operator==(const ExcludeSource&) const = default;
    };
    std::vector<ExcludeSource> Exclude;

    void ApplyTo(SyncSettings& settings) const;
};

// The patterns of Exclude, each file read now; the error says which file could not be read.
[[nodiscard]] bool ReadExcludePatterns(const std::vector<SettingsOverrides::ExcludeSource>& sources,
                                       std::vector<std::string>& patterns, std::string& error);

// An empty name or extension filter means every file, as before every run of the window.
void ApplyEmptyFilterRule(SyncSettings& settings);

}  // namespace vantro::cli
