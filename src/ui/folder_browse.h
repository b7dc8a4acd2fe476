#pragma once

#include <string>
#include <string_view>

namespace vantro::ui {

// The folder the browser preselects for the browse buttons 1007 / 1008: the combo box's text when it
// names an existing folder, otherwise "" (the dialog's own start).
[[nodiscard]] std::string BrowseStartFolder(std::string_view currentText);

// The text a chosen folder goes into the history with: always ending with "/" ("/" itself stays
// "/"). An empty choice (cancel, or no file-system path) gives "" and the window changes nothing.
[[nodiscard]] std::string BrowsedFolderText(std::string_view chosenPath);

// True for "/" (and texts made of "/" only). After browsing, the source side applies the
// destination-following rule unless the chosen folder is the root.
[[nodiscard]] bool IsRootFolder(std::string_view folderText);

// The text a local path dropped on a folder box becomes, the box's whole text: an existing folder's
// path ending with "/"; "" for anything else (a file, a missing path), which the window's own drop
// rule takes.
[[nodiscard]] std::string DroppedFolderText(std::string_view localPath);

// The message for a dropped address that is no local path ("https://...", "sftp://...").
[[nodiscard]] std::string DroppedUrlRefusal(std::string_view address);

}  // namespace vantro::ui
