/*
 * Carries out the menu's commands by moving data between the window's controls, the program model,
 * the two folder catalogues and files on disk. Commands that need a path get it from ChooseFile,
 * where an empty result ends the command. Task commands copy the controls into the model before
 * they load or save, so what stands in the window takes part. Dialogs and the opening of paths go
 * through the window's seams, and paths change between QString and UTF-8 at that border.
 */
#include "window/menu_commands.h"

#include "store/content_file.h"
#include "store/task_file.h"
#include "ui/desktop_opener.h"
#include "ui/file_filters.h"
#include "ui/log_commands.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// The window's opener seam as the log commands want it.
class SeamOpener final : public DesktopOpener {
public:
    explicit SeamOpener(const WindowSeams& seams) : seams_(seams) {}
    // True means only that the path was handed to the seam; without a seam nothing happens and the
    // answer is false.
    bool Open(const std::string& path) override {
        if (!seams_.OpenPath) return false;
        seams_.OpenPath(FromUtf8(path));
        return true;
    }

private:
    // Held by reference, which suffices because each opener lives on the stack of a single
    // command.
    const WindowSeams& seams_;
};

}  // namespace

// Everything is kept by reference, so the window, model, texts, seams and catalogues must outlive
// this object.
MenuCommands::MenuCommands(CommandWindow& window, ProgramModel& model, const LanguageCatalogue& texts,
                           const WindowSeams& seams, FolderCatalogue& source, FolderCatalogue& destination)
    : window_(window), model_(model), texts_(texts), seams_(seams), source_(source), destination_(destination) {}

QString MenuCommands::ChooseFile(FileDialogKind kind, std::string_view filterKey, const QString& suffix,
                                 const QString& title) {
    // Without a dialog seam the result is empty, which callers treat like a cancelled dialog.
    if (!seams_.ChooseFile) return {};
    FileDialogRequest request;
    request.Kind = kind;
    request.Title = title;
    for (const std::string& filter : FileDialogNameFilters(texts_, filterKey)) request.NameFilters << FromUtf8(filter);
    request.DefaultSuffix = suffix;
    const QString chosen = seams_.ChooseFile(window_.DialogOwner(), request);
    // A name typed without an extension gets the dialog's own one, whatever dialog was used.
    return kind == FileDialogKind::Save ? WithDefaultSuffix(chosen, suffix) : chosen;
}

// The result matters to the start-up, which starts an unattended run only if the task was opened;
// the menu's own OpenTask drops it.
bool MenuCommands::OpenTaskFile(const std::string& path) {
    window_.ControlsToModel();
    const bool opened = LoadTask(model_, path);
    window_.AfterTaskOpened();
    return opened;
}

void MenuCommands::OpenTask() {
    const QString path = ChooseFile(FileDialogKind::Open, "FrmMain.m_acMOpenFileDlg", QStringLiteral("vtrt"));
    if (!path.isEmpty()) static_cast<void>(OpenTaskFile(ToUtf8(path)));
}

void MenuCommands::SaveTask() {
    window_.ControlsToModel();
    // SaveTaskAs does its own copying, reporting and refreshing, so nothing may follow it here.
    if (SaveNeedsName(model_)) {
        SaveTaskAs();
        return;
    }
    // The store:: qualifier is needed: inside this class a plain SaveTask finds the member
    // function instead.
    if (const DocumentSave saved = store::SaveTask(model_, model_.CurrentTaskPath); !saved)
        window_.ShowMessageBox(saved.Message(), MessageIcon::Error);
    window_.ModelToControls();
}

void MenuCommands::SaveTaskAs() {
    const QString path = ChooseFile(FileDialogKind::Save, "FrmMain.m_acMSaveFileDlg", QStringLiteral("vtrt"));
    if (path.isEmpty()) return;
    // Read only after a path was chosen, so a cancelled Save As started from the menu leaves the
    // model untouched.
    window_.ControlsToModel();
    if (const DocumentSave saved = store::SaveTask(model_, ToUtf8(path)); !saved)
        window_.ShowMessageBox(saved.Message(), MessageIcon::Error);
    window_.ModelToControls();
}

void MenuCommands::OpenRecent(const QString& path) {
    window_.ControlsToModel();
    if (OpenRecentTask(model_, ToUtf8(path))) window_.AfterTaskOpened();
}

void MenuCommands::ClearRecent() {
    model_.Recent.Clear();
    window_.RebuildRecentMenu();
}

void MenuCommands::SetRecentDeactivated(bool deactivated) {
    model_.Recent.SetDeactivated(deactivated);
}

void MenuCommands::ViewLog() {
    SeamOpener opener(seams_);
    RunLogs& logs = window_.Logs();
    // Flushed before the log is handed to the viewer, so that entries still waiting are part of
    // it.
    logs.Flush();
    static_cast<void>(ViewActivityLog(LogLocationsOf(logs), opener));
}

void MenuCommands::ViewErrorLog() {
    SeamOpener opener(seams_);
    RunLogs& logs = window_.Logs();
    logs.Flush();
    // Without ui:: the name would mean this member function, which takes no arguments.
    static_cast<void>(ui::ViewErrorLog(LogLocationsOf(logs), opener));
}

void MenuCommands::SetArchiveLog(bool archive) {
    model_.ArchiveLog = archive;
    // The model and the logs each hold this switch, so both are set together.
    window_.Logs().ArchiveLog.store(model_.ArchiveLog);
}

void MenuCommands::SetEnableLog(bool enable) {
    model_.EnableLog = enable;
    window_.Logs().EnableLog.store(model_.EnableLog);
}

void MenuCommands::ClearLog() {
    RunLogs& logs = window_.Logs();
    logs.Flush();
    static_cast<void>(ClearLogs(LogLocationsOf(logs)));
}

void MenuCommands::OpenLogFolder() {
    SeamOpener opener(seams_);
    static_cast<void>(ui::OpenLogFolder(LogLocationsOf(window_.Logs()), opener));
}

void MenuCommands::Quit() {
    window_.CloseWindow();
}

void MenuCommands::OpenContent(CaptionSide side, const QString& title) {
    // Cancelling leaves the catalogue and its list as they were.
    const QString path = ChooseFile(FileDialogKind::Open, "FrmMain.m_acMContentFileDlg", QStringLiteral("vtrc"), title);
    if (path.isEmpty()) return;
    static_cast<void>(LoadContent(Catalogue(side), ToUtf8(path)));
    window_.ShowLoadedCatalogue();
}

void MenuCommands::SaveContent(CaptionSide side, const QString& title) {
    const FolderCatalogue& catalogue = Catalogue(side);
    // An empty list has nothing to save, so no dialog either.
    if (catalogue.Count() == 0) return;
    const QString path = ChooseFile(FileDialogKind::Save, "FrmMain.m_acMContentFileDlg", QStringLiteral("vtrc"), title);
    if (path.isEmpty()) return;
    static_cast<void>(store::SaveContent(catalogue, ToUtf8(path)));
}

void MenuCommands::SetFolderListsShown(bool shown) {
    window_.ShowFolderLists(shown);
}

}  // namespace vantro::window
