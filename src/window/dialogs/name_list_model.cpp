/*
 * Serves a fixed list of byte names as a one-column Qt model, turning a name into text only when a
 * view asks for it.
 */
#include "window/dialogs/name_list_model.h"

#include <QFile>

namespace vantro::window {

namespace {

// fromRawData borrows the bytes without copying them; the decoded QString has its own storage, so
// it may outlive the name.
QString Shown(const std::string& name) {
    // Names are bytes; only what is drawn becomes text.
    return QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

NameListModel::NameListModel(std::vector<std::string> names, QObject* parent)
    : QAbstractListModel(parent), names_(std::move(names)) {}

int NameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, foreign or out-of-range indexes, so the row can be used on the vector
    // unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (index.column() != static_cast<int>(Column::Name)) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return Shown(names_[static_cast<std::size_t>(index.row())]);
}

}  // namespace vantro::window
