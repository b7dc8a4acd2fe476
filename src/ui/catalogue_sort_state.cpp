/*
 * Turns header clicks into sort orders by remembering the last column, direction and compare kind;
 * Current gives nothing until a valid click has set column_.
 */
#include "ui/catalogue_sort_state.h"

namespace vantro::ui {

namespace {

constexpr int kColumnCount = 3;

}  // namespace

std::optional<SortOrder> CatalogueSortState::ClickColumn(int column) {
    if (column < 0 || column >= kColumnCount) return std::nullopt;
    const auto clicked = static_cast<CatalogueColumn>(column);
    kind_ = CompareKindOfColumn(clicked);
    // Must run before column_ is overwritten below: clicks on 1, 1, 2 give ascending, descending,
    // ascending.
    if (column != column_) {
        direction_ = SortDirection::Ascending;
    } else {
        direction_ = direction_ == SortDirection::Ascending ? SortDirection::Descending : SortDirection::Ascending;
    }
    column_ = column;
    return Current();
}

std::optional<SortOrder> CatalogueSortState::Current() const {
    if (column_ < 0) return std::nullopt;
    return SortOrder{static_cast<CatalogueColumn>(column_), direction_, kind_};
}

}  // namespace vantro::ui
