#pragma once

#include <functional>
#include <string_view>

#include "engine/folder_catalogue.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// How two cell texts of a catalogue list compare when the list is sorted by a column.
enum class CompareKind : int {
    Integer = 0,           // decimal value as strtoll reads it: leading blanks and sign, then digits; none gives 0
    FloatingPoint = 1,     // value as strtod reads it; no number gives 0
    Text = 2,              // byte by byte (for UTF-8 that is code point order), a prefix first
    TextIgnoringCase = 3,  // as Text after upper-casing every character (ASCII, and all of Unicode in UTF-8)
};

enum class SortDirection { Ascending, Descending };

// The kind a column click sorts with: the size column as a number, the name and date columns as
// text without letter case (dates sort by time thanks to their fixed width; folder rows, dated
// "FOLDER", come after every dated row).
[[nodiscard]] CompareKind CompareKindOfColumn(CatalogueColumn column);

// Negative, zero or positive as first sorts before, with or after second.
[[nodiscard]] int CompareCells(std::string_view first, std::string_view second, CompareKind kind);

using RowLess = std::function<bool(const FileEntry&, const FileEntry&)>;

// A strict weak order for FolderCatalogue::Sort on one column. Descending reverses the order, and
// since the catalogue's sort is stable, rows with equal cells keep their order in both directions.
[[nodiscard]] RowLess CatalogueComparator(CatalogueColumn column, SortDirection direction, CompareKind kind);

// Sorts the rows in place; marks travel with their rows, so the plan stays the same set of files.
void SortCatalogue(FolderCatalogue& catalogue, CatalogueColumn column, SortDirection direction, CompareKind kind);

}  // namespace vantro::ui
