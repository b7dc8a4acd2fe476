#include "ui/catalogue_row_texts.h"

namespace vantro::ui {

std::string_view DisplayName(std::string_view relativePath) {
    if (relativePath.size() < 2) return relativePath;
    // A separator that ends the text belongs to the name, so the search starts before it.
    const std::size_t separator = relativePath.rfind('/', relativePath.size() - 2);
    return separator == std::string_view::npos ? relativePath : relativePath.substr(separator + 1);
}

std::string InfoTipText(const FileEntry& entry) {
    std::string text(DisplayName(entry.RelativePath));
    text.append("\n").append(entry.SizeText()).append("\n").append(entry.DateText());
    return text;
}

std::string RowFilePath(std::string_view folderText, std::string_view relativePath) {
    if (folderText.empty() || relativePath.empty()) return {};
    std::string path(folderText);
    if (path.back() != '/') path += '/';
    path.append(relativePath);
    return path;
}

}  // namespace vantro::ui
