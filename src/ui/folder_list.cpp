/*
 * Keeps one list of folder texts in insertion order, which adding, removing, clearing and
 * restoring change in place.
 */
#include "ui/folder_list.h"

#include <utility>

namespace vantro::ui {

bool FolderList::Add(std::string_view folderText) {
    if (folderText.empty()) return false;
    rows_.emplace_back(folderText);
    return true;
}

void FolderList::RemoveRows(std::span<const std::size_t> selectedRows) {
    // Marking before removing keeps all given indexes in the old numbering: {2, 0, 2} flags rows 0
    // and 2.
    std::vector<bool> remove(rows_.size(), false);
    for (const std::size_t row : selectedRows)
        if (row < rows_.size()) remove[row] = true;
    std::size_t kept = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (!remove[row]) rows_[kept++] = std::move(rows_[row]);
    rows_.resize(kept);
}

void FolderList::Clear() {
    rows_.clear();
}

void FolderList::Assign(std::vector<std::string> rows) {
    rows_ = std::move(rows);
}

}  // namespace vantro::ui
