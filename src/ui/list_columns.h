#pragma once

#include <array>
#include <string_view>

#include "engine/folder_catalogue.h"
#include "engine/run_host.h"
#include "ui/catalogue_sorting.h"
#include "ui/layer_names.h"

namespace vantro::ui {

enum class ColumnAlignment { Left, Right };

// One column of a catalogue list (source 1000, destination 1001).
struct CatalogueColumnSpec {
    CatalogueColumn Column;
    std::string_view CaptionKey;  // the caption's text key
    int Width;                    // pixels at 96 pixels per inch; see ScaledWidth
    ColumnAlignment Alignment;
    CompareKind SortKind;  // what a click on its header sorts with
};

// The three columns of a side's catalogue list, in column order: "Filename" 170 left, "Size" 75
// right, "Date" 105 left.
[[nodiscard]] const std::array<CatalogueColumnSpec, 3>& CatalogueColumns(CaptionSide side);

// A width given for 96 pixels per inch on a screen of dpi pixels per inch: w * dpi / 96 (integer
// division) above 96, unchanged at 96 or below.
[[nodiscard]] int ScaledWidth(int width, int dpi);

}  // namespace vantro::ui
