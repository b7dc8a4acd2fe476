#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/text_lookup.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// One entry of a file dialog's type list.
struct FileFilter {
    std::string Description;  // "Vantro task(*.vtrt)"
    std::string Pattern;      // "*.vtrt", or several separated by ";"
};

// The entries of a filter text in the form "description|pattern|description|pattern||". A pair
// with an empty part, and anything after the closing "||", is dropped.
[[nodiscard]] std::vector<FileFilter> ParseFileFilters(std::string_view text);

// The filters of a text key (FrmMain.m_acMOpenFileDlg, m_acMSaveFileDlg, m_acMContentFileDlg) as
// name filters for a file dialog, "Vantro task(*.vtrt)" style: the description, followed by
// " (patterns)" unless it already ends with them, with ";" turned into " ". A translation whose
// patterns differ from the English default's (in number or order) gives the English entries.
[[nodiscard]] std::vector<std::string> FileDialogNameFilters(const TextLookup& texts, std::string_view key);

}  // namespace vantro::ui
