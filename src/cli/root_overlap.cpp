/*
 * Puts the relation that RelateRoots finds between two roots into a sentence, or returns nothing
 * when they lie apart.
 */
#include "cli/root_overlap.h"

#include <fmt/format.h>

#include "cli/terminal_text.h"
#include "engine/scan/root_relation.h"

namespace vantro::cli {

std::optional<std::string> RootOverlap(const std::string& sourceRoot, const std::string& destinationRoot,
                                       RunRoots& roots) {
    // A relation without a case of its own would end at the empty result and read as no overlap,
    // so each new one needs a case here.
    switch (RelateRoots(sourceRoot, destinationRoot, roots)) {
        case RootRelation::Same:
            return fmt::format("'{}' and '{}' are the same folder", PrintableText(sourceRoot),
                               PrintableText(destinationRoot));
        case RootRelation::DestinationInsideSource:
            // The sentence names the destination first, so the arguments stand in the opposite
            // order to RootOverlap's parameters.
            return fmt::format("the destination '{}' lies inside the source '{}'", PrintableText(destinationRoot),
                               PrintableText(sourceRoot));
        case RootRelation::SourceInsideDestination:
            return fmt::format("the source '{}' lies inside the destination '{}', which a mirror would empty",
                               PrintableText(sourceRoot), PrintableText(destinationRoot));
        case RootRelation::Apart:
            break;
    }
    return std::nullopt;
}

}  // namespace vantro::cli
