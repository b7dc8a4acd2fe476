#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "cli/layer_names.h"
#include "cli/terminal_screen.h"
#include "engine/folder_catalogue.h"
#include "engine/plan/attribute_update.h"
#include "engine/text_lookup.h"

namespace vantro::cli {

struct PlanCounts {
    std::size_t Copies = 0;
    std::size_t Deletions = 0;
};

[[nodiscard]] PlanCounts CountPlan(const FolderCatalogue& source, const FolderCatalogue& destination);

// The marked rows on standard output in the order the run takes them: "+ path" for each copy,
// "- path" for each deletion, a file's followed by a tab and its size, then "~ path" for each
// attribute update ("." for the destination root), the two counts in the program's report texts, the
// bytes to copy and, where there are attribute updates, their count.
enum class PhaseOrder { CopyFirst, DeleteFirst };
void PrintPlan(TerminalScreen& screen, const FolderCatalogue& source, const FolderCatalogue& destination,
               const std::vector<AttributeUpdate>& attributeUpdates, PhaseOrder order, const TextLookup& texts);

// How reports name an attribute update's entry: its relative path, "." for the root.
[[nodiscard]] std::string_view AttributeUpdatePath(const AttributeUpdate& update);

}  // namespace vantro::cli
