#pragma once

#include <string>
#include <string_view>

#include "engine/folder_catalogue.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// The last name of a row's path: the text after its last "/", or for a folder row ("sub/dir/") the
// last name with its "/"; the whole text when there is no separator.
[[nodiscard]] std::string_view DisplayName(std::string_view relativePath);

// The info tip of a catalogue row: its name, then the size text and the date text, one per line
// ("\n" between lines; no line end after the last).
[[nodiscard]] std::string InfoTipText(const FileEntry& entry);

// What a double click on a row opens with the desktop's default application: the side's folder
// text (source combo box for list 1000, destination for 1001) joined with the row's path. A "/" is
// put between them when the folder text lacks one. Empty when either part is empty.
[[nodiscard]] std::string RowFilePath(std::string_view folderText, std::string_view relativePath);

}  // namespace vantro::ui
