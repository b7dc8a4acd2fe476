/*
 * Appends a folder row by making the list the item's parent, which also gives it ownership.
 */
#include "window/folder_rows.h"

#include <QStyle>

namespace vantro::window {

void AddFolderRow(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(list->style()->standardIcon(QStyle::SP_DirIcon), text, list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

}  // namespace vantro::window
