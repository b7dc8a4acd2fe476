/*
 * Carries out the File menu's log commands on plain paths: opening a log or its folder, and
 * deleting logs. The overloads taking RunLogs flush first and then pass the paths on to the plain
 * versions.
 */
#include "ui/log_commands.h"

#include <string_view>

#include "engine/scan/folder_walker.h"
#include "sync/file_operations.h"
#include "sync/run_logs.h"
#include "ui/layer_names.h"

namespace vantro::ui {

namespace {

bool OpenIf(bool exists, const std::string& path, DesktopOpener& opener) {
    return exists && opener.Open(path);
}

// Deletes every file of the log folder whose name holds nameFilter, then logPath itself.
std::size_t ClearLogFamily(const std::string& folder, std::string_view nameFilter, const std::string& logPath) {
    ScanFilter filter;
    // Keeps the walk in the log folder itself, so files in subfolders survive.
    filter.Recurse = false;
    filter.Root = folder;
    filter.NameFilter = std::string(nameFilter);
    filter.ExtensionFilter = ".txt";
    // The program never names a log with a leading "."; such a file is someone else's.
    filter.SkipHidden = true;
    FolderWalker walker(std::move(filter));
    std::size_t deleted = 0;
    WalkStep step;
    for (bool more = walker.WalkFirst(step); more; more = walker.WalkNext(step)) {
        // Skips steps that carry no path or do not name an existing file.
        if (step.Path.empty() || !FileExists(step.Path)) continue;
        // Only successful deletions count; a failure is passed over and the walk goes on.
        if (ShellDeleteFile(step.Path, WriteProtection::Ignore).Ok()) ++deleted;
    }
    // Usually gone with the walk already; a log kept elsewhere still goes.
    if (FileExists(logPath) && ShellDeleteFile(logPath, WriteProtection::Ignore).Ok()) ++deleted;
    return deleted;
}

}  // namespace

LogLocations LogLocationsOf(const RunLogs& logs) {
    return {logs.LogFolder(), logs.ActivityLogPath(), logs.ErrorLogPath()};
}

bool ViewActivityLog(const LogLocations& logs, DesktopOpener& opener) {
    return OpenIf(FileExists(logs.ActivityLog), logs.ActivityLog, opener);
}

bool ViewErrorLog(const LogLocations& logs, DesktopOpener& opener) {
    return OpenIf(FileExists(logs.ErrorLog), logs.ErrorLog, opener);
}

bool OpenLogFolder(const LogLocations& logs, DesktopOpener& opener) {
    return OpenIf(FolderExists(logs.Folder), logs.Folder, opener);
}

std::size_t ClearLogs(const LogLocations& logs) {
    // With no folder nothing is deleted, not even the two log paths.
    if (logs.Folder.empty()) return 0;
    std::size_t deleted = ClearLogFamily(logs.Folder, "VantroLog", logs.ActivityLog);
    // A second pass is needed because the first filter text does not occur in the error log's
    // name.
    deleted += ClearLogFamily(logs.Folder, "VantroErrorLog", logs.ErrorLog);
    return deleted;
}

bool ViewActivityLog(RunLogs& logs, DesktopOpener& opener) {
    logs.Flush();
    return ViewActivityLog(LogLocationsOf(logs), opener);
}

bool ViewErrorLog(RunLogs& logs, DesktopOpener& opener) {
    logs.Flush();
    return ViewErrorLog(LogLocationsOf(logs), opener);
}

std::size_t ClearLogs(RunLogs& logs) {
    // Must come before the deletion, so that no log file is still held open.
    logs.Flush();
    return ClearLogs(LogLocationsOf(logs));
}

}  // namespace vantro::ui
