#include "store/task_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/program_settings.h"
#include "store/task_file.h"

namespace vantro {

namespace {

// Why a task that did not load could not be read, for the command line's message.
OsError TaskLoadFailure(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return LastOsError("open", path);
    struct stat status {};
    const bool folder = ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(descriptor);
    return OsError{folder ? EISDIR : EBADMSG, "read task", path};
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
    job.Logs = LogSwitches{model.EnableLog, model.ArchiveLog};
    return job;
}

LogSwitches JobFromSettingsOnly(const std::string& settingsPath) {
    ProgramModel model;
    LoadSettings(model, settingsPath);
    return LogSwitches{model.EnableLog, model.ArchiveLog};
}

}  // namespace vantro
