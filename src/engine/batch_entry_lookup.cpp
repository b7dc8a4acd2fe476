/*
 * Splits a batch of paths into contiguous shares and looks them up in parallel, with the calling
 * thread taking the first. Helpers write into the answers vector without a lock, which works
 * because it is sized beforehand and no two shares overlap. LookAll returns only after its helpers
 * are joined, so they may hold references to its arguments.
 */
#include "engine/batch_entry_lookup.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace vantro {

namespace {

// Below this many paths per thread, starting a thread costs more than it saves.
constexpr std::size_t kPathsPerThread = 256;

void LookAtShare(RootEntryLookup& lookup, const std::vector<std::optional<std::string_view>>& paths,
                 std::vector<std::optional<Result<EntryInfo>>>& answers, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        if (paths[i]) answers[i].emplace(lookup.Look(*paths[i]));
    }
}

}  // namespace

BatchEntryLookup::BatchEntryLookup(std::string root, unsigned threads)
    : root_(std::move(root)), threads_(std::max(1u, threads)), ownLookup_(root_) {}

unsigned BatchEntryLookup::DefaultThreads() {
    // The standard lets hardware_concurrency return 0 for an unknown count; the clamp turns that
    // into 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

void BatchEntryLookup::LookAll(const std::vector<std::optional<std::string_view>>& paths,
                               std::vector<std::optional<Result<EntryInfo>>>& answers) {
    answers.clear();
    answers.resize(paths.size());
    const std::size_t count = paths.size();
    // 1000 paths and four threads give 1000 / 256 = 3 shares of up to 334; an empty batch gets one
    // share of size 0.
    const std::size_t shares = std::clamp<std::size_t>(count / kPathsPerThread, 1, threads_);
    const std::size_t shareSize = (count + shares - 1) / shares;
    std::vector<std::jthread> helpers;
    helpers.reserve(shares - 1);
    for (std::size_t share = 1; share < shares; ++share) {
        const std::size_t begin = share * shareSize;
        const std::size_t end = std::min(count, begin + shareSize);
        const auto lookAtShare = [this, &paths, &answers, begin, end] {
            // A helper needs its own lookup, as the calling thread uses ownLookup_ meanwhile.
            RootEntryLookup lookup(root_);
            LookAtShare(lookup, paths, answers, begin, end);
        };
        try {
            helpers.emplace_back(lookAtShare);
        } catch (const std::system_error&) {
            lookAtShare();  // no thread to be had: the answers are the same, only later
        }
    }
    LookAtShare(ownLookup_, paths, answers, 0, std::min(count, shareSize));
}

}  // namespace vantro
