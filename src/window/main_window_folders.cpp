#include <QComboBox>

#include <QLabel>

#include "ui/caption_texts.h"
#include "ui/catalogue_row_texts.h"
#include "ui/catalogue_sorting.h"
#include "ui/destination_rule.h"
#include "ui/folder_browse.h"
#include "window/catalogue_model.h"
#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

void MainWindow::Browse(CaptionSide side) {
    FolderSidePanel& half = Panel(side);
    const bool source = side == CaptionSide::Source;
    const QString title = Text(source ? "FrmMain.m_acMSelectMaster" : "FrmMain.m_acMSelectSlave");
    const QString before = half.FolderText();
    const QString start = FromUtf8(BrowseStartFolder(ToUtf8(before)));
    const QString chosen = start_.Seams.ChooseFolder ? start_.Seams.ChooseFolder(this, title, start) : QString();
    const std::string folder = BrowsedFolderText(ToUtf8(chosen));
    if (folder.empty()) return;
    half.MoveToHistoryTop(FromUtf8(folder));
    if (source && !IsRootFolder(folder)) FollowSourceChange(before, FromUtf8(folder));
}

void MainWindow::FollowSourceChange(const QString& before, const QString& now) {
    if (!model_.Settings.AutoDest) return;
    FolderSidePanel& destination = Panel(CaptionSide::Destination);
    const std::optional<DestinationChange> change =
        FollowDestination(ToUtf8(before), ToUtf8(now), ToUtf8(destination.FolderText()));
    if (!change || FromUtf8(change->Text) == now) return;
    if (change->ExistingFolder) {
        destination.MoveToHistoryTop(FromUtf8(change->Text));
    } else {
        destination.FolderBox().setEditText(FromUtf8(change->Text));
    }
}

void MainWindow::NoteSourceText(const QString& text) {
    if (text == sourceTextNow_) return;
    sourceTextBefore_ = sourceTextNow_;
    sourceTextNow_ = text;
}

void MainWindow::OnSourceEdited(const QString& text) {
    NoteSourceText(text);
    FollowSourceChange(sourceTextBefore_, sourceTextNow_);
}

void MainWindow::OnSourceActivated(int index) {
    if (index < 0) return;
    FolderSidePanel& source = Panel(CaptionSide::Source);
    // Taken before the history moves, which changes the edit text once more.
    const QString before = sourceTextBefore_;
    const QString chosen = source.FolderBox().itemText(index);
    source.MoveToHistoryTop(chosen);
    FollowSourceChange(before, chosen);
}

void MainWindow::OnDestinationActivated(int index) {
    if (index < 0) return;
    FolderSidePanel& destination = Panel(CaptionSide::Destination);
    destination.MoveToHistoryTop(destination.FolderBox().itemText(index));
}

void MainWindow::DropOnFolderBox(CaptionSide side, const QList<QUrl>& urls) {
    // A running job works on the folders a drop would change.
    if (urls.isEmpty() || !runs_.Idle()) return;
    const QUrl& url = urls.front();
    if (!url.isLocalFile()) {
        ShowMessageBox(DroppedUrlRefusal(ToUtf8(url.toDisplayString())), MessageIcon::Warning);
        return;
    }
    const std::string path = ToUtf8(url.toLocalFile());
    const std::string folder = DroppedFolderText(path);
    if (folder.empty()) {
        // A task file or anything else: as if it was dropped on the window.
        DropOnWindow(path);
        return;
    }
    FolderSidePanel& half = Panel(side);
    const QString before = half.FolderText();
    half.FolderBox().setEditText(FromUtf8(folder));
    if (side == CaptionSide::Source && !IsRootFolder(folder)) FollowSourceChange(before, FromUtf8(folder));
}

void MainWindow::SortCatalogue(CaptionSide side, int column) {
    // The run works on row numbers; a sort now would change which file each number means.
    if (Running()) return;
    FolderSidePanel& half = Panel(side);
    const std::optional<SortOrder> order = half.SortState().ClickColumn(column);
    if (!order) return;
    ui::SortCatalogue(half.Catalogue(), order->Column, order->Direction, order->Kind);
    RefreshCatalogues();
}

void MainWindow::OpenCatalogueRow(CaptionSide side) {
    const FolderSidePanel& half = Panel(side);
    const int row = half.SelectedRow();
    if (row < 0) return;
    const std::string relative = half.Catalogue().GetText(static_cast<std::size_t>(row), CatalogueColumn::RelativePath);
    const std::string path = RowFilePath(ToUtf8(half.FolderText()), relative);
    if (path.empty() || !start_.Seams.OpenPath) return;
    start_.Seams.OpenPath(FromUtf8(path));
}

void MainWindow::ShowCatalogueHeadings() {
    for (const FolderSidePanel* half : panels_) {
        const CatalogueHeading heading = HeadingFor(texts_, half->Side(), half->Catalogue());
        half->Caption().setText(FromUtf8(heading.Caption));
        half->Counter().setText(FromUtf8(heading.Counter));
    }
    ShowAccessibleCounts();
}

void MainWindow::RefreshCatalogues() {
    for (const FolderSidePanel* half : panels_) half->Model().Refresh();
}

}  // namespace vantro::window
