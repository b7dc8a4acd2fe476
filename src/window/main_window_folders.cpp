/*
 * Sorts a side's catalogue by a clicked column, opens the file behind the selected row, and brings
 * views and headings in line with the lists. Sorting reorders the catalogue itself, so
 * RefreshCatalogues has to follow, as it does after a load or a clearing.
 */
#include <QLabel>

#include "ui/caption_texts.h"
#include "ui/catalogue_row_texts.h"
#include "ui/catalogue_sorting.h"
#include "window/catalogue_model.h"
#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace vantro::window {

void MainWindow::SortCatalogue(CaptionSide side, int column) {
    // The run works on row numbers; a sort now would change which file each number means.
    if (Running()) return;
    FolderSidePanel& half = Panel(side);
    // The click updates the side's sort state, which may answer with no order; the rows then stay
    // as they are.
    const std::optional<SortOrder> order = half.SortState().ClickColumn(column);
    if (!order) return;
    ui::SortCatalogue(half.Catalogue(), order->Column, order->Direction, order->Kind);
    RefreshCatalogues();
}

void MainWindow::OpenCatalogueRow(CaptionSide side) {
    const FolderSidePanel& half = Panel(side);
    const int row = half.SelectedRow();
    // Tested before the cast below, as -1 would turn into a huge row number.
    if (row < 0) return;
    const std::string relative = half.Catalogue().GetText(static_cast<std::size_t>(row), CatalogueColumn::RelativePath);
    const std::string path = RowFilePath(ToUtf8(half.FolderText()), relative);
    if (path.empty() || !start_.Seams.OpenPath) return;
    start_.Seams.OpenPath(FromUtf8(path));
}

void MainWindow::ShowCatalogueHeadings() {
    for (const FolderSidePanel* half : controls_.Sides()) {
        const CatalogueHeading heading = HeadingFor(texts_, half->Side(), half->Catalogue());
        half->Caption().setText(FromUtf8(heading.Caption));
        half->Counter().setText(FromUtf8(heading.Counter));
    }
    windowTexts_.ShowAccessibleCounts();
}

void MainWindow::RefreshCatalogues() {
    for (const FolderSidePanel* half : controls_.Sides()) half->Model().Refresh();
}

}  // namespace vantro::window
