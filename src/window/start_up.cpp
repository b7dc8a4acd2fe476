#include "window/start_up.h"

#include <QFileInfo>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/run_roots.h"
#include "store/program_settings.h"
#include "ui/command_line.h"
#include "ui/startup_plan.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// Every run starts threads of its own; the allocator gives threads arenas of their own and keeps
// the freed end of each (malloc_trim cannot hand that part back, and each large free raised the
// threshold at which a free does, up to 64 MiB). Over six runs of the same trees in one window the
// arenas, nearly empty, added up to twice the first run's memory. A few arenas, shared by the runs'
// threads, and a fixed threshold keep it at the first run's figure (bench/window), at no cost in time.
void LimitAllocatorArenas() {
#ifdef __GLIBC__
    static_cast<void>(mallopt(M_ARENA_MAX, 4));
    static_cast<void>(mallopt(M_TRIM_THRESHOLD, 4 << 20));
#endif
}

}  // namespace

StartUp::StartUp(StartWindow& window, ProgramModel& model, RunState& state, const LanguageCatalogue& texts,
                 ProgramLocation location, QStringList arguments)
    : window_(window),
      model_(model),
      state_(state),
      texts_(texts),
      location_(std::move(location)),
      arguments_(std::move(arguments)) {}

void StartUp::Run() {
    if (started_) return;
    started_ = true;
    LimitAllocatorArenas();
    state_.NotCopiedCount.store(0);
    state_.NotDeletedCount.store(0);
    window_.PrepareInterfaceFont();
    model_.Settings.Name = "*";
    model_.Settings.Extension = "*";
    const StorageChoice storage = ChooseStorageNoting(model_, location_);
    window_.RemoveCommands(MenuCommandsToRemove(model_.ProgramFolder));
    window_.SelectLanguage(std::string());
    window_.ApplyTexts(texts_.Path());
    const bool firstStart = !QFileInfo::exists(FromUtf8(SettingsFilePath(model_)));
    LoadSettings(model_, SettingsFilePath(model_));
    if (!model_.LanguageName.empty() && !model_.DefaultLanguage) window_.SelectLanguage(model_.LanguageName);
    if (firstStart) window_.FollowDesktopLanguage();
    auto logs =
        std::make_unique<RunLogs>(model_.LogStorageFolder.empty() ? model_.StorageFolder : model_.LogStorageFolder);
    logs->ArchiveKeep.store(model_.ArchiveLogKeep);
    logs->ArchiveMaxMB.store(model_.ArchiveLogMaxMB);
    logs->CreateLogFolder();
    if (!storage.Notice.empty()) logs->WriteLogEntry(storage.Notice, LogTarget::Warning);
    window_.UseLogs(std::move(logs));
    window_.ModelToControls();
    window_.ApplyWindowPosition();
    state_.AutoExecRun.store(false);
    model_.CurrentTaskPath.clear();
    ProcessCommandLine();
}

void StartUp::ProcessCommandLine() {
    std::vector<std::string> arguments;
    for (const QString& argument : arguments_) arguments.push_back(ToUtf8(argument));
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const StartupCommand command =
        ParseCommandLine(views, [](std::string_view argument) { return QFileInfo(FromUtf8(argument)).isDir(); });
    if (!command.SourceFolder.empty()) {
        // Relative folders are taken from where the program was started.
        const auto absolute = [](const std::string& folder) {
            if (folder.empty()) return QString();
            return FromUtf8(RootOf(ToUtf8(QFileInfo(FromUtf8(folder)).absoluteFilePath())));
        };
        window_.ShowFolders(absolute(command.SourceFolder), absolute(command.DestinationFolder));
    }
    bool taskOpened = false;
    if (!command.TaskPath.empty()) taskOpened = window_.OpenTaskFile(command.TaskPath);
    const bool unattended = command.RunRequest == StartupCommand::Run::SynchronizeUnattended;
    // A box would hold up a run meant to go unattended; without one the notice waits for the user.
    if (!command.Notice.empty() && unattended) std::fprintf(stderr, "vantro: %s\n", command.Notice.c_str());
    if (!command.Notice.empty() && !unattended) window_.ShowMessageBox(command.Notice, MessageIcon::Warning);
    if (!unattended) return;
    if (!ShouldStartRun(command, taskOpened)) {
        std::fprintf(stderr, "vantro: the task %s could not be opened; nothing was run\n", command.TaskPath.c_str());
        window_.EndUnattendedStart();
        return;
    }
    state_.AutoExecRun.store(true);
    window_.StartSynchronize();
}

}  // namespace vantro::window
