#include "ui/folder_history.h"

#include <algorithm>

namespace vantro::ui {

void FolderHistory::Append(std::string_view folder) {
    entries_.emplace_back(folder);
}

void FolderHistory::MoveToTop(std::string_view folder) {
    if (folder.empty()) return;
    // Only the first equal entry goes, as the list's search finds one; a restored list may hold
    // duplicates, which then give way one at a time.
    const auto found = std::find(entries_.begin(), entries_.end(), folder);
    if (found != entries_.end()) entries_.erase(found);
    entries_.insert(entries_.begin(), std::string(folder));
}

void FolderHistory::Clear() {
    entries_.clear();
}

}  // namespace vantro::ui
