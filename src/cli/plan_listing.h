#pragma once

#include <cstddef>

#include "cli/layer_names.h"
#include "cli/terminal_screen.h"
#include "engine/folder_catalogue.h"
#include "engine/text_lookup.h"

namespace vantro::cli {

struct PlanCounts {
    std::size_t Copies = 0;
    std::size_t Deletions = 0;
};

[[nodiscard]] PlanCounts CountPlan(const FolderCatalogue& source, const FolderCatalogue& destination);

// The marked rows on standard output in the order the run takes them: "+ path" for each copy,
// "- path" for each deletion, a file's followed by a tab and its size, then the two counts in the
// program's report texts and the bytes to copy.
enum class PhaseOrder { CopyFirst, DeleteFirst };
void PrintPlan(TerminalScreen& screen, const FolderCatalogue& source, const FolderCatalogue& destination,
               PhaseOrder order, const TextLookup& texts);

}  // namespace vantro::cli
