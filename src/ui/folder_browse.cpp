/*
 * Converts between folder box texts and the paths that browsing and dropping deliver; a dropped
 * folder gets its closing slash from the same function as a browsed one.
 */
#include "ui/folder_browse.h"

#include "fs/program_paths.h"
#include "ui/layer_names.h"

namespace vantro::ui {

std::string BrowseStartFolder(std::string_view currentText) {
    std::string text(currentText);
    return !text.empty() && FolderExists(text) ? text : std::string();
}

std::string BrowsedFolderText(std::string_view chosenPath) {
    std::string text(chosenPath);
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

bool IsRootFolder(std::string_view folderText) {
    // An empty text also yields npos, so it has to be ruled out first.
    return !folderText.empty() && folderText.find_first_not_of('/') == std::string_view::npos;
}

std::string DroppedFolderText(std::string_view localPath) {
    const std::string path(localPath);
    return !path.empty() && FolderExists(path) ? BrowsedFolderText(path) : std::string();
}

std::string DroppedUrlRefusal(std::string_view address) {
    return "'" + std::string(address) + "' is not a folder on this computer: only local folders can be dropped here.";
}

}  // namespace vantro::ui
