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

private:
    struct Key {
        std::uint64_t Hash;
        std::uint32_t Row;
        bool operator<(const Key& other) const { return Hash < other.Hash; }
    };
    std::vector<Key> keys_;
};

}  // namespace vantro
