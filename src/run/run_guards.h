#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/folder_catalogue.h"
#include "engine/job_context.h"
#include "engine/plan/pair_plan.h"
#include "run/layer_names.h"

namespace vantro::run {

// Two roots as the refusal texts show them.
struct ShownPair {
    std::string Source;
    std::string Destination;
};

// What a refusal says was changed: nothing, or which pairs of a folder list had been carried out
// before the refused one.
[[nodiscard]] std::string ChangesBeforeRefusal(const std::vector<ShownPair>& carriedOut);

// The guard of every run nobody watches: a plan that deletes from the destination while the source
// holds no file (folders alone do not count) is what an unmounted drive looks like. filesLeftOut: the
// source's files the filters kept out of its rows, which it holds all the same. The refusal's text
// when it applies; changes is ChangesBeforeRefusal's sentence.
[[nodiscard]] std::optional<std::string> EmptySourceRefusal(const FolderCatalogue& source, std::uint64_t filesLeftOut,
                                                            const FolderCatalogue& destination, const ShownPair& pair,
                                                            std::string_view changes);

// A plan that deletes more than most entries from the destination.
// planShown: the plan was printed before the refusal, so the text can point to it.
[[nodiscard]] std::optional<std::string> MostDeletionsRefusal(const FolderCatalogue& destination, const ShownPair& pair,
                                                              std::uint64_t most, std::string_view changes,
                                                              bool planShown = true);

// A plan with operations for a job that asks before each one, where nobody can answer.
[[nodiscard]] std::optional<std::string> NobodyToAskRefusal(const FolderCatalogue& source,
                                                            const FolderCatalogue& destination,
                                                            std::string_view changes);

// A refused pair's plan counts as held back: the end of the run reports it as not copied and not
// deleted.
void HoldBackPlan(const JobContext& job, PairPlan& plan);

// Whether any row is a file rather than a folder.
[[nodiscard]] bool HoldsAFile(const FolderCatalogue& catalogue);

}  // namespace vantro::run
