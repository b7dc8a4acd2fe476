#pragma once

#include <cstddef>
#include <string>

#include "ui/desktop_opener.h"
#include "ui/layer_names.h"

namespace vantro::sync {
class RunLogs;
}  // namespace vantro::sync

namespace vantro::ui {

// Where the log commands of the File menu look: the log folder (ending with "/") and the two logs.
struct LogLocations {
    std::string Folder;
    std::string ActivityLog;
    std::string ErrorLog;
};

[[nodiscard]] LogLocations LogLocationsOf(const RunLogs& logs);

// View log file (32773, Ctrl+L), View error log file (32786, Ctrl+E), Open log folder (32796): hand
// the path to the desktop's default application. A log or folder that does not exist is not handed
// over (there is nothing to show, and no desktop error dialog appears); nothing is reported either
// way. True when the opener took the path.
bool ViewActivityLog(const LogLocations& logs, DesktopOpener& opener);
bool ViewErrorLog(const LogLocations& logs, DesktopOpener& opener);
bool OpenLogFolder(const LogLocations& logs, DesktopOpener& opener);

// Clear log (32790): deletes, without asking, every file directly in the log folder whose name
// contains "VantroLog" or "VantroErrorLog" (letters compared without case) and ends in ".txt" -- the
// two logs and all their archives, and any other file so named -- then the two log paths themselves.
// Write-protected files go too; folders, hidden names and subfolders are left alone. Returns how
// many files went.
std::size_t ClearLogs(const LogLocations& logs);

// The same for the window's logs: everything written so far is flushed and the files are closed
// first, so the viewer sees the whole log and Clear log finds no file held open.
bool ViewActivityLog(RunLogs& logs, DesktopOpener& opener);
bool ViewErrorLog(RunLogs& logs, DesktopOpener& opener);
std::size_t ClearLogs(RunLogs& logs);

// Archive log (32793) and Enable log (32789) are check marks whose state is RunLogs::ArchiveLog and
// RunLogs::EnableLog; the window flips them and the menu shows them.

}  // namespace vantro::ui
