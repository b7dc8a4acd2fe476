#pragma once

#include <optional>

#include "engine/folder_catalogue.h"
#include "ui/catalogue_sorting.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// One sort request of a catalogue list.
struct SortOrder {
    CatalogueColumn Column = CatalogueColumn::RelativePath;
    SortDirection Direction = SortDirection::Ascending;
    CompareKind Kind = CompareKind::Text;
};

// The sort state of one catalogue list (1000 or 1001; each has its own). It starts with no column,
// ascending; emptying or refilling the list does not reset it, and new rows stay unsorted until the
// next click. No sort indicator is drawn.
class CatalogueSortState {
public:
    // A click on header column `column`: a new column sorts ascending, the same column again turns
    // the direction round. Gives the order to sort with (SortCatalogue), or nothing for a column
    // index the list does not have (the state then stays).
    [[nodiscard]] std::optional<SortOrder> ClickColumn(int column);

    // The last order sorted with, or nothing before the first click.
    [[nodiscard]] std::optional<SortOrder> Current() const;

private:
    int column_ = -1;
    SortDirection direction_ = SortDirection::Ascending;
    CompareKind kind_ = CompareKind::Text;
};

}  // namespace vantro::ui
