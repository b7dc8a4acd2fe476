#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantro::ui {

// The entries of a folder combo box's list (source 1025 or destination 1026), most recently used
// first. The window keeps one per combo box and shows Entries() in that order (never sorted).
//
// Entries are compared exactly, letter case included: on Linux "/Data/" and "/data/" are two
// folders. The list is not capped; the settings store every entry.
class FolderHistory {
public:
    // Restoring from the settings: appends at the end, in file order, as it stands.
    void Append(std::string_view folder);
    // Browsing, accepting an entry of the list and the destination-following rule: removes an equal
    // entry if there is one and puts folder first. The window then selects entry 0, which also sets
    // the edit text. An empty text changes nothing.
    void MoveToTop(std::string_view folder);
    // The clear-history buttons 1038 / 1040: all entries go; the window also empties the edit text.
    void Clear();

    [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
    [[nodiscard]] std::size_t Count() const { return entries_.size(); }

private:
    std::vector<std::string> entries_;
};

}  // namespace vantro::ui
