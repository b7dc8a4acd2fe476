/*
 * Builds the heading of one list from its row counts; the catalogue overload reads both counts and
 * passes them to the other.
 */
#include "ui/caption_texts.h"

namespace vantro::ui {

CatalogueHeading HeadingFor(const TextLookup& texts, CaptionSide side, std::size_t rows, std::size_t marked) {
    const bool source = side == CaptionSide::Source;
    CatalogueHeading heading;
    heading.Caption = texts.Text(source ? "FrmMain.m_LBLMaster" : "FrmMain.m_LBLSlave") + ": " + std::to_string(rows) +
                      " " + texts.Text("FrmMain.m_acMItems");
    // The sign follows the side alone, so no marked rows read "= +0 =" or "= -0 =".
    heading.Counter = std::string(source ? "= +" : "= -") + std::to_string(marked) + " =";
    return heading;
}

CatalogueHeading HeadingFor(const TextLookup& texts, CaptionSide side, const FolderCatalogue& catalogue) {
    return HeadingFor(texts, side, catalogue.Count(), catalogue.CountMarked());
}

}  // namespace vantro::ui
