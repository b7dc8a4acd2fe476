/*
 * Writes the planned work to standard output: the marked rows of both catalogues in phase order,
 * then the attribute updates, then the totals. Marks in the source catalogue stand for copies and
 * marks in the destination catalogue for deletions. The catalogues are only read here, so the
 * marking has to be finished before.
 */
#include "cli/plan_listing.h"

#include "cli/terminal_text.h"

#include <fmt/format.h>

#include <cstdint>

namespace vantro::cli {

namespace {

// A file's size stands after a tab, which no printed name holds (it is escaped there).
void PrintMarked(TerminalScreen& screen, const FolderCatalogue& catalogue, std::string_view sign) {
    for (const MarkedRow& marked : catalogue.MarkedRows()) {
        std::string line(sign);
        line += PrintableText(marked.Row.RelativePath);
        // An empty file still gets its tab and size, so a line without a tab is a folder.
        if (!marked.Row.IsFolder()) line += '\t' + ByteText(marked.Row.ListedSize());
        screen.PrintOutput(line);
    }
}

// Folders are left out, so the sum is that of the sizes PrintMarked shows on the "+ " lines.
std::int64_t BytesToCopy(const FolderCatalogue& source) {
    std::int64_t bytes = 0;
    for (const MarkedRow& marked : source.MarkedRows())
        if (!marked.Row.IsFolder()) bytes += marked.Row.ListedSize();
    return bytes;
}

}  // namespace

std::string_view AttributeUpdatePath(const AttributeUpdate& update) {
    // The view points into update's own string, so it must not outlive update. An empty path would
    // leave nothing after the "~ " sign.
    return update.RelativePath.empty() ? std::string_view(".") : std::string_view(update.RelativePath);
}

PlanCounts CountPlan(const FolderCatalogue& source, const FolderCatalogue& destination) {
    return PlanCounts{source.CountMarked(), destination.CountMarked()};
}

void PrintPlan(TerminalScreen& screen, const FolderCatalogue& source, const FolderCatalogue& destination,
               const std::vector<AttributeUpdate>& attributeUpdates, PhaseOrder order, const TextLookup& texts) {
    if (order == PhaseOrder::CopyFirst) {
        PrintMarked(screen, source, "+ ");
        PrintMarked(screen, destination, "- ");
    } else {
        PrintMarked(screen, destination, "- ");
        PrintMarked(screen, source, "+ ");
    }
    for (const AttributeUpdate& update : attributeUpdates)
        screen.PrintOutput("~ " + PrintableText(AttributeUpdatePath(update)));
    const PlanCounts counts = CountPlan(source, destination);
    screen.PrintOutput(FormatText(texts, "FrmMain.m_acMRptMaster", static_cast<int>(counts.Copies)));
    screen.PrintOutput(FormatText(texts, "FrmMain.m_acMRptSlave", static_cast<int>(counts.Deletions)));
    const std::int64_t bytes = BytesToCopy(source);
    screen.PrintOutput(fmt::format("{} to be copied ({} bytes)", ByteText(bytes), bytes));
    if (!attributeUpdates.empty())
        screen.PrintOutput(fmt::format("{} entries have to be updated in attributes", attributeUpdates.size()));
    screen.FlushOutput();
}

}  // namespace vantro::cli
