/*
 * Carries out the window's menu commands for tasks, recent files, logs and each side's content
 * files. A path comes from ChooseFile through the window's seams, and a command that gets an empty
 * one ends without a message. Task commands read the controls into model_ before they load or
 * save, then show the model again. Log commands flush before they open or clear anything, and the
 * check-mark commands pass on the state their action already has.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include "store/content_file.h"
#include "store/program_settings.h"
#include "store/task_file.h"
#include "ui/desktop_opener.h"
#include "ui/file_filters.h"
#include "ui/log_commands.h"
#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// The window's opener seam as the log commands want it.
class SeamOpener final : public DesktopOpener {
public:
    explicit SeamOpener(const WindowSeams& seams) : seams_(seams) {}
    bool Open(const std::string& path) override {
        // False means only that no opener is set; once the seam has been called the answer is
        // true, whatever became of the opening.
        if (!seams_.OpenPath) return false;
        seams_.OpenPath(FromUtf8(path));
        return true;
    }

private:
    // A reference, not a copy: the opener must not outlive its seams. The log commands keep to
    // this with a local opener on start_.Seams.
    const WindowSeams& seams_;
};

}  // namespace

QString MainWindow::ChooseFile(FileDialogKind kind, std::string_view filterKey, const QString& suffix,
                               const QString& title) {
    if (!start_.Seams.ChooseFile) return {};
    FileDialogRequest request;
    request.Kind = kind;
    request.Title = title;
    for (const std::string& filter : FileDialogNameFilters(texts_, filterKey)) request.NameFilters << FromUtf8(filter);
    request.DefaultSuffix = suffix;
    // Callers take an empty path as "nothing chosen", so WithDefaultSuffix must leave an empty
    // name empty.
    const QString chosen = start_.Seams.ChooseFile(this, request);
    // A name typed without an extension gets the dialog's own one, whatever dialog was used.
    return kind == FileDialogKind::Save ? WithDefaultSuffix(chosen, suffix) : chosen;
}

void MainWindow::OpenTaskFile(const std::string& path) {
    // Showing the model overwrites the controls, so edits not yet in model_ would be lost wherever
    // the loaded task leaves a value alone.
    ControlsToModel();
    static_cast<void>(LoadTask(model_, path));
    AfterTaskOpened();
}

void MainWindow::OpenTask() {
    const QString path = ChooseFile(FileDialogKind::Open, "FrmMain.m_acMOpenFileDlg", QStringLiteral("vtrt"));
    if (!path.isEmpty()) OpenTaskFile(ToUtf8(path));
}

void MainWindow::SaveTask() {
    ControlsToModel();
    // A task without a usable name goes to the dialog instead, and SaveTaskAs then does the whole
    // job, its own refresh included.
    if (SaveNeedsName(model_)) {
        SaveTaskAs();
        return;
    }
    if (const DocumentSave saved = store::SaveTask(model_, model_.CurrentTaskPath); !saved)
        ShowMessageBox(saved.Message(), MessageIcon::Error);
    // Runs after a failed save too; it brings the title and the recent menu in line with model_.
    ModelToControls();
}

void MainWindow::SaveTaskAs() {
    const QString path = ChooseFile(FileDialogKind::Save, "FrmMain.m_acMSaveFileDlg", QStringLiteral("vtrt"));
    if (path.isEmpty()) return;
    // Read only once a path is chosen, so a cancelled dialog leaves model_ as it was.
    ControlsToModel();
    if (const DocumentSave saved = store::SaveTask(model_, ToUtf8(path)); !saved)
        ShowMessageBox(saved.Message(), MessageIcon::Error);
    ModelToControls();
}

void MainWindow::OpenRecent(const QString& path) {
    ControlsToModel();
    // Only a task that did open clears the catalogues and status; otherwise the window keeps its
    // present analysis.
    if (OpenRecentTask(model_, ToUtf8(path))) AfterTaskOpened();
}

void MainWindow::ClearRecent() {
    model_.Recent.Clear();
    RebuildRecentMenu();
}

void MainWindow::ToggleDeactivateRecent() {
    // The action has flipped its own check mark already.
    model_.Recent.SetDeactivated(Command(ui::command::kDeactivateRecent)->isChecked());
}

void MainWindow::ViewLog() {
    SeamOpener opener(start_.Seams);
    // Entries still waiting have to reach the file before the desktop opens it.
    logs_->Flush();
    static_cast<void>(ViewActivityLog(LogLocationsOf(*logs_), opener));
}

void MainWindow::ViewErrorLog() {
    SeamOpener opener(start_.Seams);
    logs_->Flush();
    // The ui:: is needed: inside the class the plain name finds this member, not the free
    // function.
    static_cast<void>(ui::ViewErrorLog(LogLocationsOf(*logs_), opener));
}

void MainWindow::ToggleArchiveLog() {
    // The choice is held twice, in model_ and in logs_. ModelToControls copies the model's value
    // over the log's, so a change made to logs_ alone would be undone at the next refresh.
    model_.ArchiveLog = Command(ui::command::kArchiveLog)->isChecked();
    logs_->ArchiveLog.store(model_.ArchiveLog);
}

void MainWindow::ToggleEnableLog() {
    model_.EnableLog = Command(ui::command::kEnableLog)->isChecked();
    logs_->EnableLog.store(model_.EnableLog);
}

void MainWindow::ClearLog() {
    // Flushed first, so that entries made before the command are not written into the log after it
    // was cleared.
    logs_->Flush();
    static_cast<void>(ClearLogs(LogLocationsOf(*logs_)));
}

void MainWindow::OpenLogFolder() {
    SeamOpener opener(start_.Seams);
    static_cast<void>(ui::OpenLogFolder(LogLocationsOf(*logs_), opener));
}

void MainWindow::Quit() {
    // This goes through closeEvent, which can refuse, so the window may still be open afterwards.
    close();
}

void MainWindow::OpenSourceContent() {
    OpenContent(CaptionSide::Source);
}
void MainWindow::SaveSourceContent() {
    SaveContent(CaptionSide::Source);
}
void MainWindow::OpenDestinationContent() {
    OpenContent(CaptionSide::Destination);
}
void MainWindow::SaveDestinationContent() {
    SaveContent(CaptionSide::Destination);
}

// "Source folder content: Open": the menu and its command, as the two sides' dialogs look alike.
QString MainWindow::ContentDialogTitle(CaptionSide side, int command) const {
    const QMenu* menu = side == CaptionSide::Source ? sourceContentMenu_ : destinationContentMenu_;
    QString action = Command(command) != nullptr ? Command(command)->text() : QString();
    // Cuts the shortcut after the tab and the mnemonic sign: "&Open...\tCtrl+O" becomes "Open...",
    // and the loop below then takes the three dots, leaving "Open".
    action = action.section(u'\t', 0, 0).remove(u'&').trimmed();
    while (action.endsWith(u'.') || action.endsWith(QChar(0x2026))) action.chop(1);
    return menu->title().remove(u'&').trimmed() + QStringLiteral(": ") + action.trimmed();
}

void MainWindow::OpenContent(CaptionSide side) {
    const int command =
        side == CaptionSide::Source ? ui::command::kOpenSourceContent : ui::command::kOpenDestinationContent;
    const QString path = ChooseFile(FileDialogKind::Open, "FrmMain.m_acMContentFileDlg", QStringLiteral("vtrc"),
                                    ContentDialogTitle(side, command));
    if (path.isEmpty()) return;
    FolderCatalogue& catalogue = Panel(side).Catalogue();
    // Loads straight into the side's own catalogue, so the views have to be refreshed whatever the
    // result.
    static_cast<void>(LoadContent(catalogue, ToUtf8(path)));
    RefreshCatalogues();
    // The caption and counter still described the list before the file was read.
    ShowCatalogueHeadings();
}

void MainWindow::SaveContent(CaptionSide side) {
    const FolderCatalogue& catalogue = Panel(side).Catalogue();
    // An empty list has nothing to save, so no dialog either.
    if (catalogue.Count() == 0) return;
    const int command =
        side == CaptionSide::Source ? ui::command::kSaveSourceContent : ui::command::kSaveDestinationContent;
    const QString path = ChooseFile(FileDialogKind::Save, "FrmMain.m_acMContentFileDlg", QStringLiteral("vtrc"),
                                    ContentDialogTitle(side, command));
    if (path.isEmpty()) return;
    static_cast<void>(store::SaveContent(catalogue, ToUtf8(path)));
}

void MainWindow::ToggleFolderLists() {
    ShowFolderLists(Command(ui::command::kFolderLists)->isChecked());
}

}  // namespace vantro::window
