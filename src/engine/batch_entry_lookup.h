#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/root_entry_lookup.h"
#include "sync/file_operations.h"

namespace vantro {

// Looks at a batch of entries below one root on a few threads at once: on a warm cache the time of
// a comparison is the time of its lstat calls, and those run side by side in the kernel. Each thread
// takes a contiguous share, so the rows of one folder mostly stay with one open folder.
class BatchEntryLookup {
public:
    explicit BatchEntryLookup(std::string root, unsigned threads = DefaultThreads());

    // answers[i] is what RootEntryLookup::Look(paths[i]) answers, for every path that is set; an
    // unset path gets no answer.
    void LookAll(const std::vector<std::optional<std::string_view>>& paths,
                 std::vector<std::optional<Result<EntryInfo>>>& answers);

    [[nodiscard]] static unsigned DefaultThreads();

private:
    std::string root_;
    unsigned threads_;
    RootEntryLookup ownLookup_;  // the calling thread's share keeps its folder across batches
};

}  // namespace vantro
