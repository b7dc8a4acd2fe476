/*
 * Holds the fixed column layout of the two catalogue lists and scales widths to the screen. The
 * two tables differ only in their caption keys, so a change to widths, alignment or sorting
 * normally belongs in both.
 */
#include "ui/list_columns.h"

namespace vantro::ui {

namespace {

constexpr std::array<CatalogueColumnSpec, 3> kSourceColumns{{
    {CatalogueColumn::RelativePath, "FrmMain.m_LISMaster0", 170, ColumnAlignment::Left, CompareKind::TextIgnoringCase},
    {CatalogueColumn::SizeText, "FrmMain.m_LISMaster1", 75, ColumnAlignment::Right, CompareKind::Integer},
    {CatalogueColumn::DateText, "FrmMain.m_LISMaster2", 105, ColumnAlignment::Left, CompareKind::TextIgnoringCase},
}};

constexpr std::array<CatalogueColumnSpec, 3> kDestinationColumns{{
    {CatalogueColumn::RelativePath, "FrmMain.m_LISSlave0", 170, ColumnAlignment::Left, CompareKind::TextIgnoringCase},
    {CatalogueColumn::SizeText, "FrmMain.m_LISSlave1", 75, ColumnAlignment::Right, CompareKind::Integer},
    {CatalogueColumn::DateText, "FrmMain.m_LISSlave2", 105, ColumnAlignment::Left, CompareKind::TextIgnoringCase},
}};

}  // namespace

const std::array<CatalogueColumnSpec, 3>& CatalogueColumns(CaptionSide side) {
    return side == CaptionSide::Source ? kSourceColumns : kDestinationColumns;
}

int ScaledWidth(int width, int dpi) {
    // At 144 dpi a width of 170 becomes 255; at 120 dpi, 75 becomes 93, the fraction being
    // dropped.
    if (dpi <= 96) return width;
    // In 64 bits, so an absurd dpi cannot overflow.
    return static_cast<int>(static_cast<long long>(width) * dpi / 96);
}

}  // namespace vantro::ui
