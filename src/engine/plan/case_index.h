#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/folder_catalogue.h"
#include "engine/layer_names.h"

namespace vantro::engine::plan {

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
    static constexpr std::uint32_t kNoRow = UINT32_MAX;
    // The hash's upper half, to pass over most other rows without reading their paths.
    struct Key {
        std::uint32_t Tag = 0;
        std::uint32_t Row = kNoRow;
    };
    void Insert(std::uint64_t hash, std::uint32_t row);
    // The hash's lower half scaled to the table (the upper half is the tag).
    [[nodiscard]] std::size_t HomeSlot(std::uint64_t hash) const {
        return static_cast<std::size_t>(((hash & 0xFFFF'FFFFu) * slots_.size()) >> 32);
    }
    [[nodiscard]] std::size_t NextSlot(std::size_t slot) const { return slot + 1 == slots_.size() ? 0 : slot + 1; }

    // An open table probed from the slot the hash names: one cache miss per look-up, where a search
    // of a sorted catalogue took one per halving. Rows go in in their order, so the keys of one hash
    // are met in row order too.
    std::vector<Key> slots_;
    // Per row: another row on its probe path has the same tag (every other spelling does).
    std::vector<bool> shared_;
};

}  // namespace vantro::engine::plan
