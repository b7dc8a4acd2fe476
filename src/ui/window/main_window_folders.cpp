/*
 * Handles the folder boxes with their histories, the folder lists and the clicks on the two
 * catalogues. Browsing to a folder or picking one from a history puts it at the top of its box,
 * and on the source side the destination may then be rewritten to follow. That step needs the
 * source text from before the change, so the handlers take it before they touch the history.
 * Sorting reorders the catalogue itself, and opening a row uses the view's row number as an index
 * into that catalogue, so both must keep the same order.
 */
#include <QComboBox>
#include <QListWidget>

#include "ui/catalogue_row_texts.h"
#include "ui/catalogue_sorting.h"
#include "ui/destination_rule.h"
#include "ui/folder_browse.h"
#include "ui/window/catalogue_model.h"
#include "ui/window/catalogue_view.h"
#include "ui/window/folder_rows.h"
#include "ui/window/main_window.h"
#include "ui/window/qt_text.h"

namespace vantro::window {

void MainWindow::Browse(Side side) {
    const bool source = side == Side::Source;
    QComboBox* combo = source ? sourceFolder_ : destinationFolder_;
    const QString title = Text(source ? "FrmMain.m_acMSelectMaster" : "FrmMain.m_acMSelectSlave");
    const QString before = combo->currentText();
    const QString start = FromUtf8(BrowseStartFolder(ToUtf8(before)));
    const QString chosen = start_.Seams.ChooseFolder ? start_.Seams.ChooseFolder(this, title, start) : QString();
    const std::string folder = BrowsedFolderText(ToUtf8(chosen));
    // Leaves the history and the destination as they were when no folder results.
    if (folder.empty()) return;
    MoveToHistoryTop(combo, FromUtf8(folder));
    // A root folder still enters the source history, but the destination does not follow it.
    if (source && !IsRootFolder(folder)) FollowSourceChange(before, FromUtf8(folder));
}

void MainWindow::MoveToHistoryTop(QComboBox* combo, const QString& text) {
    if (text.isEmpty()) return;
    // Letter case counts: "/Data/" and "/data/" are two folders here.
    const int found = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // Removing the old entry first keeps the history free of a second copy: picking B in A, B, C
    // gives B, A, C.
    if (found >= 0) combo->removeItem(found);
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
    combo->setEditText(text);
}

void MainWindow::FollowSourceChange(const QString& before, const QString& now) {
    if (!model_.Settings.AutoDest) return;
    const std::optional<DestinationChange> change =
        FollowDestination(ToUtf8(before), ToUtf8(now), ToUtf8(destinationFolder_->currentText()));
    // Keeps the destination from becoming the same folder as the new source.
    if (!change || FromUtf8(change->Text) == now) return;
    if (change->ExistingFolder) {
        MoveToHistoryTop(destinationFolder_, FromUtf8(change->Text));
    } else {
        // Only the edit text changes here, so a folder not marked as existing stays out of the
        // history.
        destinationFolder_->setEditText(FromUtf8(change->Text));
    }
}

void MainWindow::OnSourceEdited() {
    FollowSourceChange(sourceTextBefore_, sourceFolder_->currentText());
}

void MainWindow::OnSourceActivated(int index) {
    if (index < 0) return;
    // Taken before the history moves, which changes the edit text once more.
    const QString before = sourceTextBefore_;
    // The text is copied because the move removes and reinserts rows, after which the index may
    // mean another folder.
    const QString chosen = sourceFolder_->itemText(index);
    MoveToHistoryTop(sourceFolder_, chosen);
    FollowSourceChange(before, chosen);
}

void MainWindow::OnDestinationActivated(int index) {
    if (index < 0) return;
    MoveToHistoryTop(destinationFolder_, destinationFolder_->itemText(index));
}

void MainWindow::AddToFolderList(Side side) {
    const bool source = side == Side::Source;
    const QString text = (source ? sourceFolder_ : destinationFolder_)->currentText();
    if (text.isEmpty()) return;
    AddFolderRow(source ? sourceList_ : destinationList_, text);
}

void MainWindow::RemoveSelectedFolders(Side side) {
    QListWidget* list = side == Side::Source ? sourceList_ : destinationList_;
    // The row advances only when nothing is removed, since a removal shifts later rows up. With
    // rows 1 and 2 selected, removing row 1 brings the old row 2 to position 1, where it is tested
    // next.
    for (int row = 0; row < list->count();) {
        if (list->item(row)->isSelected()) {
            // takeItem hands ownership to the caller, so the item must be deleted here.
            delete list->takeItem(row);
        } else {
            ++row;
        }
    }
}

void MainWindow::SortCatalogue(Side side, int column) {
    // The run works on row numbers; a sort now would change which file each number means.
    if (Running()) return;
    const bool source = side == Side::Source;
    CatalogueSortState& sortState = source ? sourceSort_ : destinationSort_;
    const std::optional<SortOrder> order = sortState.ClickColumn(column);
    if (!order) return;
    // The qualifier is needed because the member of the same name hides the free function.
    vantro::SortCatalogue(source ? sourceCatalogue_ : destinationCatalogue_, order->Column, order->Direction,
                          order->Kind);
    RefreshCatalogues();
}

void MainWindow::OpenCatalogueRow(Side side) {
    const bool source = side == Side::Source;
    const CatalogueView* view = source ? sourceView_ : destinationView_;
    const int row = view->FirstSelectedRow();
    // Must come before the cast below, which would turn -1 into a huge index.
    if (row < 0) return;
    const FolderCatalogue& catalogue = source ? sourceCatalogue_ : destinationCatalogue_;
    const std::string relative = catalogue.GetText(static_cast<std::size_t>(row), CatalogueColumn::RelativePath);
    const QString folder = (source ? sourceFolder_ : destinationFolder_)->currentText();
    const std::string path = RowFilePath(ToUtf8(folder), relative);
    if (path.empty() || !start_.Seams.OpenPath) return;
    start_.Seams.OpenPath(FromUtf8(path));
}

}  // namespace vantro::window
