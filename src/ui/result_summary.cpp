/*
 * Turns the marked rows of both catalogues into the names of pending work and the window's labels.
 * SummarizePlan takes marked source rows as additions and marked destination rows as deletions;
 * SummaryTexts counts those names and fills the counts into the translated texts.
 */
#include "ui/result_summary.h"

namespace vantro::ui {

namespace {

std::vector<std::string> MarkedNames(const FolderCatalogue& catalogue) {
    std::vector<std::string> names;
    const std::size_t count = catalogue.Count();
    for (std::size_t row = 0; row < count; ++row) {
        if (catalogue.IsMarked(row)) names.push_back(catalogue.GetText(row, CatalogueColumn::RelativePath));
    }
    return names;
}

// Cut at a character boundary, so a long translation never ends in half a UTF-8 sequence.
std::string Limited(std::string text) {
    std::size_t characters = 0;
    for (std::size_t position = 0; position < text.size(); ++position) {
        const auto byte = static_cast<unsigned char>(text[position]);
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte "é"
        // counts once.
        if ((byte & 0xC0U) == 0x80U) continue;
        // Tested at the first byte of the next character, so a text of exactly 2047 characters
        // stays whole.
        if (characters == kSummaryLabelLimit) {
            text.resize(position);
            break;
        }
        ++characters;
    }
    return text;
}

}  // namespace

ResultSummary SummarizePlan(const FolderCatalogue& source, const FolderCatalogue& destination) {
    return ResultSummary{MarkedNames(source), MarkedNames(destination)};
}

ResultSummaryTexts SummaryTexts(const TextLookup& texts, const ResultSummary& summary) {
    const int adds = static_cast<int>(summary.AddNames.size());
    const int deletes = static_cast<int>(summary.DeleteNames.size());
    // Filled by position: the order must match the struct's fields, and since all are strings a
    // swap would still compile.
    return ResultSummaryTexts{
        texts.Text("FrmMain.m_acMAnalyzeSummary"),
        Limited(FormatText(texts, "FrmMain.m_acMRptTotal", adds + deletes)),
        Limited(FormatText(texts, "FrmMain.m_acMRptMaster", adds)),
        Limited(FormatText(texts, "FrmMain.m_acMRptSlave", deletes)),
        texts.Text("FrmMain.m_acMRptBtnOK"),
    };
}

}  // namespace vantro::ui
