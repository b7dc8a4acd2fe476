#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "engine/sync_settings.h"
#include "store/layer_names.h"

namespace vantro::store {

struct LogSwitches {
    bool EnableLog = true;
    bool ArchiveLog = true;
    int ArchiveLogKeep = 30;
    int ArchiveLogMaxMB = 1024;
    bool LogChangesOnly = false;
};

// A job as the window would hold it after opening a task: the options from the user's settings
// with the task's on top, the two folders and the two folder lists.
struct TaskJob {
    SyncSettings Settings;
    std::string SourceFolder;
    std::string DestinationFolder;
    std::vector<std::string> SourceFolderList;
    std::vector<std::string> DestinationFolderList;
    LogSwitches Logs;

    // Synchronize goes over the folder pairs when both lists hold rows, as the window does.
    [[nodiscard]] bool UsesFolderLists() const { return !SourceFolderList.empty() && !DestinationFolderList.empty(); }
};

// Reads the settings file (never writes it; a missing or broken one gives the defaults) and then the
// task. A task that cannot be opened is an OsError with its errno; one that opens but is not a task
// document is EBADMSG.
[[nodiscard]] Result<TaskJob> JobFromSettingsAndTask(const std::string& settingsPath, const std::string& taskPath);

// The SOURCE DEST form keeps the program's defaults and takes only the log switches from the settings.
[[nodiscard]] LogSwitches JobFromSettingsOnly(const std::string& settingsPath);

}  // namespace vantro::store
