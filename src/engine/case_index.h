#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/folder_catalogue.h"

namespace vantro {

// The rows of one catalogue by their case-folded path, to tell a name the catalogue holds exactly
// from one it holds only in another letter case.
class CaseIndex {
public:
    void Build(const FolderCatalogue& catalogue);

    struct Match {
        bool Exact = false;
        std::size_t ExactRow = 0;  // when Exact
        // A row whose path differs from the one asked only in letter case (the first such row).
        std::optional<std::size_t> OtherRow;
        std::string OtherPath;
    };
    [[nodiscard]] Match Find(const FolderCatalogue& catalogue, std::string_view path) const;
    // False when no other row of the catalogue can be the row's name in another letter case, so that
    // finding the row's own path needs no look (most catalogues have no such pair at all).
    [[nodiscard]] bool MayHaveOtherSpelling(std::size_t row) const { return row < shared_.size() && shared_[row]; }

private:
    void IndexStarts();
    void MarkSharedHashes();

    struct Key {
        std::uint64_t Hash;
        std::uint32_t Row;
        bool operator<(const Key& other) const { return Hash < other.Hash; }
    };
    // The keys sorted by hash, and where each run of keys with the same top hash bits starts: a
    // lookup reads one or two cache lines instead of a binary search over all rows.
    std::vector<Key> keys_;
    std::vector<std::uint32_t> starts_;
    // Per row: another row has the same folded hash.
    std::vector<bool> shared_;
    int shift_ = 64;
};

}  // namespace vantro
