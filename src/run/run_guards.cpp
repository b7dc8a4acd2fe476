/*
 * Judges a compared pair's plan by the rows marked in its two catalogues: a mark in the
 * destination is a deletion, one in the source a copy. Each guard returns the full refusal text,
 * or nullopt to let the plan through, and changes nothing itself. PairPipeline words the changes
 * sentence first and hands it to the guards; after a refusal it calls HoldBackPlan, which counts
 * the same marks and so needs them still set.
 */
#include "run/run_guards.h"

#include <fmt/format.h>

namespace vantro::run {

namespace {

std::string_view Entries(std::size_t count) {
    return count == 1 ? "entry" : "entries";
}

}  // namespace

std::string ChangesBeforeRefusal(const std::vector<ShownPair>& carriedOut) {
    if (carriedOut.empty()) return "Nothing was changed.";
    std::string pairs;
    for (const ShownPair& pair : carriedOut) {
        // The separator goes before each pair but the first: two pairs read 'a' -> 'b', 'c' ->
        // 'd'.
        if (!pairs.empty()) pairs += ", ";
        pairs += fmt::format("'{}' -> '{}'", pair.Source, pair.Destination);
    }
    return fmt::format("Carried out before it: {}; this pair and those after it were left unchanged.", pairs);
}

// Stops at the first row that is not a folder; a catalogue without rows gives false.
bool HoldsAFile(const FolderCatalogue& catalogue) {
    for (std::size_t row = 0; row < catalogue.Count(); ++row) {
        if (catalogue.Kind(row) != RowKind::Folder) return true;
    }
    return false;
}

std::optional<std::string> EmptySourceRefusal(const FolderCatalogue& source, std::uint64_t filesLeftOut,
                                              const FolderCatalogue& destination, const ShownPair& pair,
                                              std::string_view changes) {
    const std::size_t deletions = destination.CountMarked();
    // One file the filters left out is enough to pass, since the source is then not empty. The
    // walk over the rows comes last and is skipped when either count settles it.
    if (deletions == 0 || filesLeftOut > 0 || HoldsAFile(source)) return std::nullopt;
    return fmt::format(
        "refused: the source folder '{}' holds nothing to mirror, so the sync would delete {} {} from '{}'. "
        "Is a drive not mounted? {} If the source is meant to be empty, run again with --allow-empty-source.",
        pair.Source, deletions, Entries(deletions), pair.Destination, changes);
}

std::optional<std::string> MostDeletionsRefusal(const FolderCatalogue& destination, const ShownPair& pair,
                                                std::uint64_t most, std::string_view changes, bool planShown) {
    const std::size_t deletions = destination.CountMarked();
    // The limit itself is allowed: with most at 5, five deletions pass and six are refused; at 0 a
    // single deletion is refused.
    if (deletions <= most) return std::nullopt;
    const std::string_view look =
        planShown ? "Check the plan above" : "See the plan with analyze and the same folders and options";
    return fmt::format(
        "refused: the plan deletes {} {} from '{}', more than --max-delete {} allows. {} "
        "{}; if it is right, run again with a higher --max-delete.",
        deletions, Entries(deletions), pair.Destination, most, changes, look);
}

std::optional<std::string> NobodyToAskRefusal(const FolderCatalogue& source, const FolderCatalogue& destination,
                                              std::string_view changes) {
    // Marks on either side would raise questions; with none there is nothing to ask, so the plan
    // passes.
    if (source.CountMarked() + destination.CountMarked() == 0) return std::nullopt;
    return fmt::format(
        "refused: the job asks before each operation, but standard input is not a terminal to answer on. "
        "{} Run it from a terminal, or give --yes to go ahead without questions.",
        changes);
}

void HoldBackPlan(const JobContext& job, PairPlan& plan) {
    // Added, not assigned, so counts already held back in this plan stay: 2 before and 3 marked
    // now give 5.
    plan.HeldBackCopies += static_cast<int>(job.Source.CountMarked());
    plan.HeldBackDeletions += static_cast<int>(job.Destination.CountMarked());
}

}  // namespace vantro::run
