#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantro::ui {

// The rows of a folder list (source 1058, destination 1059): one folder text per row, in the order
// they were added; the same folder may appear more than once. Row i of the source list and row i of
// the destination list form pair i of a Synchronize over folder lists.
class FolderList {
public:
    // The add buttons 1049 / 1056: the combo box's text as a new last row, unless it is empty. The
    // text is taken whole and unchecked; the folder check looks at it before a run.
    [[nodiscard]] bool Add(std::string_view folderText);
    // The remove buttons 1047 / 1053: removes the rows at the given indexes (any order; duplicates and
    // indexes past the end are ignored). The other rows keep their order.
    void RemoveRows(std::span<const std::size_t> selectedRows);
    // The clear buttons 1042 / 1051.
    void Clear();
    // Restoring a task: the rows as stored.
    void Assign(std::vector<std::string> rows);

    [[nodiscard]] const std::vector<std::string>& Rows() const { return rows_; }
    [[nodiscard]] std::size_t Count() const { return rows_.size(); }

private:
    std::vector<std::string> rows_;
};

// Width of the folder lists' single column (empty caption) at 96 pixels per inch.
inline constexpr int kFolderListColumnWidth = 230;

}  // namespace vantro::ui
