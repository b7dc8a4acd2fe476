#pragma once

#include <string>
#include <vector>

#include "engine/folder_catalogue.h"
#include "engine/text_lookup.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// What the next Execute would do: the relative names of the marked rows of each side, in catalogue
// order (folders with their trailing "/").
struct ResultSummary {
    std::vector<std::string> AddNames;
    std::vector<std::string> DeleteNames;

    [[nodiscard]] bool NothingPending() const { return AddNames.empty() && DeleteNames.empty(); }
};

[[nodiscard]] ResultSummary SummarizePlan(const FolderCatalogue& source, const FolderCatalogue& destination);

// The summary window's texts, the counts filled in; each label at most kSummaryLabelLimit characters.
struct ResultSummaryTexts {
    std::string Title;
    std::string Total;
    std::string AddCaption;
    std::string DeleteCaption;
    std::string Ok;
};

inline constexpr std::size_t kSummaryLabelLimit = 2047;

[[nodiscard]] ResultSummaryTexts SummaryTexts(const TextLookup& texts, const ResultSummary& summary);

}  // namespace vantro::ui
