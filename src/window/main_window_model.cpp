#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <vector>

#include "store/window_position.h"
#include "ui/window_place.h"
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
    Panel(CaptionSide::Source).ShowFolders(model_.SourceHistory, model_.SourceFolder, model_.SourceFolderList);
    Panel(CaptionSide::Destination)
        .ShowFolders(model_.DestinationHistory, model_.DestinationFolder, model_.DestinationFolderList);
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
    host_.SetEndActionIndex(endAction_->currentIndex());
    Command(ui::command::kEnableLog)->setChecked(model_.EnableLog);
    Command(ui::command::kArchiveLog)->setChecked(model_.ArchiveLog);
    Command(ui::command::kDeactivateRecent)->setChecked(model_.Recent.Deactivated());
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

QRect MainWindow::PlaceOnScreens(const QRect& wanted) const {
    // A place stored on a larger screen, or on a monitor that is gone, is brought onto the screens
    // present: the frame (title bar included) must fit their free area.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    std::vector<PlainRectangle> screens;
    QList<QScreen*> present = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        present.removeAll(primary);
        present.prepend(primary);
    }
    for (const QScreen* screen : present) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    const QRect outer = wanted.marginsAdded(frame);
    const PlainRectangle place =
        ClampWindowPlace({outer.left(), outer.top(), outer.width(), outer.height()}, screens,
                         minimumWidth() + frame.left() + frame.right(), minimumHeight() + frame.top() + frame.bottom());
    return QRect(place.Left, place.Top, place.Width, place.Height).marginsRemoved(frame);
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
            setGeometry(PlaceOnScreens(QRect(rectangle.Left, rectangle.Top, rectangle.Right - rectangle.Left,
                                             rectangle.Bottom - rectangle.Top)));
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
    model_.WindowPosition = WindowPositionText({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1});
}

void MainWindow::RebuildRecentMenu() {
    for (QAction* action : recentMenu_->actions()) {
        if (action->objectName().toInt() >= RecentTasks::kFirstCommand) {
            recentMenu_->removeAction(action);
            action->deleteLater();
        }
    }
    const std::vector<std::string>& entries = model_.Recent.Entries();
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const QString path = FromUtf8(entries[position]);
        auto* action = new QAction(path, recentMenu_);
        action->setObjectName(QString::number(RecentTasks::kFirstCommand + static_cast<int>(position)));
        connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
        recentMenu_->insertAction(recentSeparator_, action);
    }
}

void MainWindow::ShowFolderLists(bool shown) {
    Command(ui::command::kFolderLists)->setChecked(shown);
    for (FolderSidePanel* half : panels_) half->ShowFolderList(shown);
}

FolderSelection MainWindow::CurrentSelection() const {
    FolderSelection selection;
    selection.SourceFolder = ToUtf8(Panel(CaptionSide::Source).FolderText());
    selection.DestinationFolder = ToUtf8(Panel(CaptionSide::Destination).FolderText());
    selection.SourceList = Panel(CaptionSide::Source).ListRows();
    selection.DestinationList = Panel(CaptionSide::Destination).ListRows();
    return selection;
}

void MainWindow::ClearCatalogues() {
    for (FolderSidePanel* half : panels_) half->Catalogue().Clear();
    RefreshCatalogues();
}

void MainWindow::AfterTaskOpened() {
    // The previous analysis belongs to other folders.
    ModelToControls();
    ClearCatalogues();
    status_->clear();
    for (FolderSidePanel* half : panels_) half->Counter().clear();
    ShowPlainCaptions();
    ShowAccessibleCounts();
}

}  // namespace vantro::window
