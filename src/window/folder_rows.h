#pragma once

#include <QListWidget>
#include <QString>

namespace vantro::window {

// A new last row of a folder list: the folder text with the folder icon, editable in place.
void AddFolderRow(QListWidget* list, const QString& text);

}  // namespace vantro::window
