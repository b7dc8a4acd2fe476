/*
 * Carries a task between the window's controls and model_, in both directions. ControlsToModel
 * gathers what the controls hold; ModelToControls fills them again and passes some settings on to
 * host_ and logs_. The window's place travels separately, as text, through StoreWindowPosition and
 * ApplyWindowPosition. AfterTaskOpened ties the loading side together: it shows the model, empties
 * both catalogues and wipes the status texts.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "store/window_position.h"
#include "ui/window/catalogue_model.h"
#include "ui/window/folder_rows.h"
#include "ui/window/main_window.h"
#include "ui/window/qt_text.h"

namespace vantro::window {

namespace {

std::vector<std::string> ComboItems(const QComboBox* combo) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(combo->count()));
    for (int index = 0; index < combo->count(); ++index) items.push_back(ToUtf8(combo->itemText(index)));
    return items;
}

void SetComboItems(QComboBox* combo, const std::vector<std::string>& items, const std::string& editText) {
    combo->clear();
    for (const std::string& item : items) combo->addItem(FromUtf8(item));
    // Adding to an empty combo box selects its first item, so the selection is dropped here. The
    // edit text has to come last, because a change of the current index overwrites it.
    combo->setCurrentIndex(-1);
    combo->setEditText(FromUtf8(editText));
}

std::vector<std::string> ListRows(const QListWidget* list) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(list->count()));
    for (int row = 0; row < list->count(); ++row) rows.push_back(ToUtf8(list->item(row)->text()));
    return rows;
}

}  // namespace

// Leaves model_.Title and model_.WindowPosition as they are; the latter is written by
// StoreWindowPosition.
void MainWindow::ControlsToModel() {
    model_.SourceHistory = ComboItems(sourceFolder_);
    model_.DestinationHistory = ComboItems(destinationFolder_);
    model_.SourceFolder = ToUtf8(sourceFolder_->currentText());
    model_.DestinationFolder = ToUtf8(destinationFolder_->currentText());
    model_.SourceFolderList = ListRows(sourceList_);
    model_.DestinationFolderList = ListRows(destinationList_);
    SyncSettings& settings = model_.Settings;
    settings.AddMaster = addMaster_->isChecked();
    settings.CheckSize = checkSize_->isChecked();
    settings.CheckDate = checkDate_->isChecked();
    settings.DateMode = dateMode_->currentIndex();
    settings.CheckContent = checkContent_->isChecked();
    settings.RemoveSlave = removeSlave_->isChecked();
    settings.EmptyFolders = emptyFolders_->isChecked();
    settings.AskOperation = askOperation_->isChecked();
    settings.EndAction = endAction_->currentIndex();
    model_.EnableLog = Command(ui::command::kEnableLog)->isChecked();
    model_.ArchiveLog = Command(ui::command::kArchiveLog)->isChecked();
    model_.FolderListsShown = Command(ui::command::kFolderLists)->isChecked();
    model_.Recent.SetDeactivated(Command(ui::command::kDeactivateRecent)->isChecked());
}

void MainWindow::ModelToControls() {
    SetComboItems(sourceFolder_, model_.SourceHistory, model_.SourceFolder);
    SetComboItems(destinationFolder_, model_.DestinationHistory, model_.DestinationFolder);
    sourceList_->clear();
    for (const std::string& row : model_.SourceFolderList) AddFolderRow(sourceList_, FromUtf8(row));
    destinationList_->clear();
    for (const std::string& row : model_.DestinationFolderList) AddFolderRow(destinationList_, FromUtf8(row));
    const SyncSettings& settings = model_.Settings;
    addMaster_->setChecked(settings.AddMaster);
    checkSize_->setChecked(settings.CheckSize);
    checkDate_->setChecked(settings.CheckDate);
    dateMode_->setCurrentIndex(ComboSelection(settings.DateMode, dateMode_->count()));
    checkContent_->setChecked(settings.CheckContent);
    removeSlave_->setChecked(settings.RemoveSlave);
    emptyFolders_->setChecked(settings.EmptyFolders);
    askOperation_->setChecked(settings.AskOperation);
    endAction_->setCurrentIndex(ComboSelection(settings.EndAction, endAction_->count()));
    host_.SetAskOperation(askOperation_->isChecked());
    // Read back from the control, so the host gets the index the combo box holds, not the raw
    // settings.EndAction.
    host_.SetEndActionIndex(endAction_->currentIndex());
    Command(ui::command::kEnableLog)->setChecked(model_.EnableLog);
    Command(ui::command::kArchiveLog)->setChecked(model_.ArchiveLog);
    Command(ui::command::kDeactivateRecent)->setChecked(model_.Recent.Deactivated());
    // Without logs_ the two switches still reach the model's menu commands above.
    if (logs_) {
        logs_->EnableLog.store(model_.EnableLog);
        logs_->ArchiveLog.store(model_.ArchiveLog);
    }
    // Also sets the check mark of kFolderLists, which is why that command is missing from the
    // setChecked calls above.
    ShowFolderLists(model_.FolderListsShown);
    RebuildRecentMenu();
    setWindowTitle(FromUtf8(model_.Title));
}

void MainWindow::ApplyWindowPosition() {
    const WindowPlacement placement = ParseWindowPosition(model_.WindowPosition);
    switch (placement.Kind) {
        case WindowPlacementKind::Template:
            break;
        case WindowPlacementKind::Maximized:
            setWindowState(windowState() | Qt::WindowMaximized);
            break;
        case WindowPlacementKind::Rectangle: {
            const WindowRectangle& rectangle = placement.Rectangle;
            // Right and Bottom lie one past the last pixel, so a plain difference gives the size:
            // Left 100 and Right 900 make a width of 800.
            setGeometry(rectangle.Left, rectangle.Top, rectangle.Right - rectangle.Left,
                        rectangle.Bottom - rectangle.Top);
            break;
        }
    }
}

void MainWindow::StoreWindowPosition() {
    if (isMaximized()) {
        model_.WindowPosition = std::string(kMaximizedWindowText);
        return;
    }
    // A minimised window is stored with its normal place.
    const QRect frame = isMinimized() ? normalGeometry() : geometry();
    // QRect::right() is left + width - 1, so 1 is added to get the exclusive edge
    // ApplyWindowPosition expects: left 100 and width 800 give right() 899, stored as 900. Both
    // geometry calls leave out the window frame, as setGeometry does.
    model_.WindowPosition = WindowPositionText({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1});
}

void MainWindow::RebuildRecentMenu() {
    for (QAction* action : recentMenu_->actions()) {
        // Entries of this list are told from the menu's other actions by the number in their
        // object name; a name that is no number converts to 0.
        if (action->objectName().toInt() >= RecentTasks::kFirstCommand) {
            recentMenu_->removeAction(action);
            // The action lives on until the event loop runs again, so a rebuild started from an
            // entry's own triggered signal does not destroy the sender in mid-call.
            action->deleteLater();
        }
    }
    const std::vector<std::string>& entries = model_.Recent.Entries();
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const QString path = FromUtf8(entries[position]);
        auto* action = new QAction(path, recentMenu_);
        action->setObjectName(QString::number(RecentTasks::kFirstCommand + static_cast<int>(position)));
        // The path is captured by value: the entry opens its own path even if the list has changed
        // order since.
        connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
        // Each action goes directly above the separator, below the one inserted before it, which
        // keeps the order of Entries().
        recentMenu_->insertAction(recentSeparator_, action);
    }
}

// Changes visibility only: hidden lists keep their rows, and CurrentSelection and ControlsToModel
// still read them.
void MainWindow::ShowFolderLists(bool shown) {
    Command(ui::command::kFolderLists)->setChecked(shown);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             sourceList_, clearSourceList_, addSourceFolder_, removeSourceFolders_, destinationList_,
             clearDestinationList_, addDestinationFolder_, removeDestinationFolders_})
        widget->setVisible(shown);
}

FolderSelection MainWindow::CurrentSelection() const {
    FolderSelection selection;
    selection.SourceFolder = ToUtf8(sourceFolder_->currentText());
    selection.DestinationFolder = ToUtf8(destinationFolder_->currentText());
    selection.SourceList = ListRows(sourceList_);
    selection.DestinationList = ListRows(destinationList_);
    return selection;
}

void MainWindow::ClearCatalogues() {
    sourceCatalogue_.Clear();
    destinationCatalogue_.Clear();
    RefreshCatalogues();
}

// model_ must already hold the opened task, since ModelToControls reads everything from it. The
// window's place is not applied here.
void MainWindow::AfterTaskOpened() {
    // The previous analysis belongs to other folders.
    ModelToControls();
    ClearCatalogues();
    status_->clear();
    sourceCounter_->clear();
    destinationCounter_->clear();
    ShowPlainCaptions();
}

void MainWindow::RefreshCatalogues() {
    sourceModel_->Refresh();
    destinationModel_->Refresh();
}

}  // namespace vantro::window
