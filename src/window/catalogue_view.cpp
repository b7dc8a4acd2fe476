#include "window/catalogue_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace vantro::window {

QString FileNamePart(const QString& path) {
    qsizetype end = path.size();
    while (end > 0) {
        const qsizetype separator = std::max(path.lastIndexOf(u'/', end - 1), path.lastIndexOf(u'\\', end - 1));
        if (separator < 0) break;
        if (separator != end - 1) return path.mid(separator + 1, end - separator - 1);
        end = separator;  // the separator closes a folder name: look further left
    }
    return path;
}

CatalogueView::CatalogueView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Tab moves on to the next control, not from cell to cell.
    setTabKeyNavigation(false);
    // In a deep tree the file name is what tells the rows apart: a long path gives way in its middle.
    setTextElideMode(Qt::ElideMiddle);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // The file name takes the width the size and date columns leave; those keep their own widths.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(40);
    horizontalHeader()->setSortIndicatorShown(false);
}

void CatalogueView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (model != nullptr && model->columnCount() > 0) horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

int CatalogueView::FirstSelectedRow() const {
    if (selectionModel() == nullptr) return -1;
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first) first = index.row();
    }
    return first;
}

QString CatalogueView::TipText(int row) const {
    if (model() == nullptr || row < 0 || row >= model()->rowCount()) return {};
    const QString path = model()->index(row, 0).data().toString();
    const QString size = model()->index(row, 1).data().toString();
    const QString date = model()->index(row, 2).data().toString();
    return FileNamePart(path) + u'\n' + size + u'\n' + date;
}

void CatalogueView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier) {
        // Taken here: passed on, Enter would reach the window's default button (a new Analyze,
        // which would throw away the marks set by hand).
        event->accept();
        emit OpenRequested();
        return;
    }
    if (event->key() == kSortKey && modifiers == Qt::NoModifier) {
        event->accept();
        emit SortRequested(currentIndex().isValid() ? currentIndex().column() : 0);
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CatalogueView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            QToolTip::showText(help->globalPos(), TipText(index.row()), viewport(), visualRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

}  // namespace vantro::window
