/*
 * Presents a FolderCatalogue as a Qt table without copying its rows. The model remembers only the
 * row count and the revision last announced to the view; Refresh compares them with the catalogue
 * and turns the difference into reset, insert, remove or change notices. Changes made to the
 * catalogue elsewhere stay unannounced until Refresh is called. A check mark set in the view goes
 * the other way, through setData, which announces that one cell itself.
 */
#include "window/catalogue_model.h"
#include "window/qt_text.h"

#include <algorithm>
#include <limits>

namespace vantro::window {

namespace {

// A view counts rows in int; a catalogue beyond that shows its first rows only.
int ShownCount(std::size_t count) {
    return static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

}  // namespace

// The catalogue is held by reference and must outlive the model.
CatalogueModel::CatalogueModel(FolderCatalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), catalogue_(catalogue) {
    shownRevision_ = catalogue_.Revision();
    shownRows_ = ShownCount(catalogue_.Count());
}

int CatalogueModel::rowCount(const QModelIndex& parent) const {
    // The announced count, not the catalogue's present one: a view must not meet rows that no
    // begin/end pair has told it about.
    return parent.isValid() ? 0 : shownRows_;
}

int CatalogueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool CatalogueModel::IsShownRow(const QModelIndex& index) const {
    return index.isValid() && index.row() >= 0 && index.row() < shownRows_ && index.column() >= 0 &&
           index.column() < ColumnCount;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
    if (!IsShownRow(index)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return FromUtf8(catalogue_.GetText(row, static_cast<CatalogueColumn>(index.column())));
        case Qt::CheckStateRole:
            // An empty value, unlike Unchecked, keeps the view from drawing a check box in the
            // other columns.
            if (index.column() != FileName) return {};
            return catalogue_.IsMarked(row) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(index.column() == Size ? Qt::AlignRight | Qt::AlignVCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return captions_[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == Size ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const {
    if (!IsShownRow(index)) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == FileName) result |= Qt::ItemIsUserCheckable;
    return result;
}

bool CatalogueModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!IsShownRow(index) || index.column() != FileName || role != Qt::CheckStateRole) return false;
    // A partially checked state counts as not marked.
    const bool marked = value.value<Qt::CheckState>() == Qt::Checked;
    catalogue_.SetMarked(static_cast<std::size_t>(index.row()), marked);
    // Our own change needs no later refresh of the whole table.
    shownRevision_ = catalogue_.Revision();
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void CatalogueModel::SetColumnCaption(Column column, const QString& caption) {
    // ColumnCount is itself a Column value and would index past the end of captions_.
    if (column < 0 || column >= ColumnCount || captions_[column] == caption) return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CatalogueModel::Refresh() {
    const std::uint64_t revision = catalogue_.Revision();
    if (revision == shownRevision_) return;
    // The revision was read before the count, so if the catalogue moves on between the two reads,
    // the next Refresh sees a different revision and looks again.
    shownRevision_ = revision;
    const int count = ShownCount(catalogue_.Count());
    // With zero handled here, count - 1 and kept - 1 below are valid row numbers.
    if (count == 0 || shownRows_ == 0) {
        // Emptied or filled from nothing: a reset is the cheapest news for the view.
        if (count == shownRows_) return;
        beginResetModel();
        shownRows_ = count;
        endResetModel();
        return;
    }
    // Rows may have changed anywhere (marks, removals in the middle, a sort); the view repaints only
    // what it shows, so one change notice for every row kept is cheap.
    if (count > shownRows_) {
        // New rows are announced at the end wherever they really went: from 100 to 130 rows, 100
        // to 129 are inserted, and the change notice for 0 to 99 corrects the rest.
        beginInsertRows(QModelIndex(), shownRows_, count - 1);
        const int kept = shownRows_;
        // The count has to change between the begin and end calls, as the view may ask for
        // rowCount as soon as the insertion ends.
        shownRows_ = count;
        endInsertRows();
        emit dataChanged(index(0, 0), index(kept - 1, ColumnCount - 1));
    } else if (count < shownRows_) {
        // Likewise the tail is reported as removed even if rows vanished in the middle: from 130
        // to 100, rows 100 to 129 go.
        beginRemoveRows(QModelIndex(), count, shownRows_ - 1);
        shownRows_ = count;
        endRemoveRows();
        emit dataChanged(index(0, 0), index(count - 1, ColumnCount - 1));
    } else {
        // An equal count can still hide a sort or new marks, since the revision differs.
        emit dataChanged(index(0, 0), index(count - 1, ColumnCount - 1));
    }
}

}  // namespace vantro::window
