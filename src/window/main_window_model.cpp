/*
 * Moves state between the controls and model_, and empties the results when a task is opened.
 * ControlsToModel and ModelToControls are a pair: callers read the controls, change or save the
 * model, then show it again. Showing without reading first replaces what the user has entered
 * since.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

void MainWindow::ControlsToModel() {
    const FolderSidePanel& source = Panel(CaptionSide::Source);
    const FolderSidePanel& destination = Panel(CaptionSide::Destination);
    model_.SourceHistory = source.History();
    model_.DestinationHistory = destination.History();
    model_.SourceFolder = ToUtf8(source.FolderText());
    model_.DestinationFolder = ToUtf8(destination.FolderText());
    model_.SourceFolderList = source.ListRows();
    model_.DestinationFolderList = destination.ListRows();
    controls_.ReadOptions(model_.Settings);
    menus_.ReadChecks(model_);
}

void MainWindow::ModelToControls() {
    Panel(CaptionSide::Source).ShowFolders(model_.SourceHistory, model_.SourceFolder, model_.SourceFolderList);
    Panel(CaptionSide::Destination)
        .ShowFolders(model_.DestinationHistory, model_.DestinationFolder, model_.DestinationFolderList);
    controls_.ShowOptions(model_.Settings);
    // Taken from the controls, not from model_, so ShowOptions must have filled them first.
    host_.SetAskOperation(controls_.AskOperation().isChecked());
    host_.SetEndActionIndex(controls_.EndAction().currentIndex());
    menus_.ShowChecks(model_);
    // Without a log the choices stay in model_ alone.
    if (logs_) {
        logs_->EnableLog.store(model_.EnableLog);
        logs_->ArchiveLog.store(model_.ArchiveLog);
        logs_->ArchiveKeep.store(model_.ArchiveLogKeep);
        logs_->ArchiveMaxMB.store(model_.ArchiveLogMaxMB);
    }
    ShowFolderLists(model_.FolderListsShown);
    RebuildRecentMenu();
    setWindowTitle(FromUtf8(model_.Title));
}

void MainWindow::ShowFolderLists(bool shown) {
    menus_.ShowFolderListsChecked(shown);
    for (FolderSidePanel* half : controls_.Sides()) half->ShowFolderList(shown);
}

// Reads the controls directly and leaves model_ untouched; TakeSelection is the variant that
// updates the model first.
FolderSelection MainWindow::CurrentSelection() const {
    FolderSelection selection;
    selection.SourceFolder = ToUtf8(Panel(CaptionSide::Source).FolderText());
    selection.DestinationFolder = ToUtf8(Panel(CaptionSide::Destination).FolderText());
    selection.SourceList = Panel(CaptionSide::Source).ListRows();
    selection.DestinationList = Panel(CaptionSide::Destination).ListRows();
    return selection;
}

void MainWindow::ClearCatalogues() {
    for (FolderSidePanel* half : controls_.Sides()) half->Catalogue().Clear();
    // The views show the catalogues through their models, which have to be told that the rows are
    // gone.
    RefreshCatalogues();
}

void MainWindow::AfterTaskOpened() {
    // The previous analysis belongs to other folders.
    ModelToControls();
    ClearCatalogues();
    controls_.Status().clear();
    for (FolderSidePanel* half : controls_.Sides()) half->Counter().clear();
    windowTexts_.ShowPlainCaptions();
    // Comes last, so that the accessible names are made from the emptied catalogues, the cleared
    // status and the new window title.
    windowTexts_.ShowAccessibleCounts();
}

}  // namespace vantro::window
