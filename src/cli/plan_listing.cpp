#include "cli/plan_listing.h"

#include "cli/terminal_text.h"

namespace vantro::cli {

namespace {

void PrintMarked(TerminalScreen& screen, const FolderCatalogue& catalogue, std::string_view sign) {
    for (const MarkedRow& marked : catalogue.MarkedRows()) {
        std::string line(sign);
        line += PrintableText(marked.Row.RelativePath);
        screen.PrintOutput(line);
    }
}

}  // namespace

PlanCounts CountPlan(const FolderCatalogue& source, const FolderCatalogue& destination) {
    return PlanCounts{source.CountMarked(), destination.CountMarked()};
}

void PrintPlan(TerminalScreen& screen, const FolderCatalogue& source, const FolderCatalogue& destination,
               PhaseOrder order, const TextLookup& texts) {
    if (order == PhaseOrder::CopyFirst) {
        PrintMarked(screen, source, "+ ");
        PrintMarked(screen, destination, "- ");
    } else {
        PrintMarked(screen, destination, "- ");
        PrintMarked(screen, source, "+ ");
    }
    const PlanCounts counts = CountPlan(source, destination);
    screen.PrintOutput(FormatText(texts, "FrmMain.m_acMRptMaster", static_cast<int>(counts.Copies)));
    screen.PrintOutput(FormatText(texts, "FrmMain.m_acMRptSlave", static_cast<int>(counts.Deletions)));
    screen.FlushOutput();
}

}  // namespace vantro::cli
