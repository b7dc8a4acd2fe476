/*
 * Collects what a run without the window needs by loading into a temporary ProgramModel and taking
 * the wanted parts out of it. The settings are loaded before the task, so the task's options land
 * on top of them. A task that does not load becomes an OsError.
 */
#include "store/task_job.h"

#include "fs/program_paths.h"
#include "store/program_settings.h"
#include "store/task_file.h"

namespace vantro::store {

namespace {

// Why a task that did not load could not be read, for the command line's message.
OsError TaskLoadFailure(const std::string& path) {
    // A path that cannot be opened keeps the error of that attempt. One that opens gives EISDIR
    // for a folder and EBADMSG for anything else.
    const Result<bool> folder = OpensAsFolder(path);
    if (!folder) return folder.Error();
    return OsError{folder.Value() ? EISDIR : EBADMSG, "read task", path};
}

}  // namespace

Result<TaskJob> JobFromSettingsAndTask(const std::string& settingsPath, const std::string& taskPath) {
    ProgramModel model;
    LoadSettings(model, settingsPath);
    if (!LoadTask(model, taskPath)) return TaskLoadFailure(taskPath);
    TaskJob job;
    job.Settings = std::move(model.Settings);
    job.SourceFolder = std::move(model.SourceFolder);
    job.DestinationFolder = std::move(model.DestinationFolder);
    job.SourceFolderList = std::move(model.SourceFolderList);
    job.DestinationFolderList = std::move(model.DestinationFolderList);
    job.Logs = LogSwitches{model.EnableLog, model.ArchiveLog, model.ArchiveLogKeep, model.ArchiveLogMaxMB,
                           model.Settings.LogChangesOnly};
    return job;
}

LogSwitches JobFromSettingsOnly(const std::string& settingsPath) {
    ProgramModel model;
    LoadSettings(model, settingsPath);
    return LogSwitches{model.EnableLog, model.ArchiveLog, model.ArchiveLogKeep, model.ArchiveLogMaxMB,
                       model.Settings.LogChangesOnly};
}

}  // namespace vantro::store
