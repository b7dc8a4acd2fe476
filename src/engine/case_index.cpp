/*
 * Finds a path in a catalogue by exact spelling or in another letter case, through a hash table
 * with linear probing. The low bits of the folded hash choose the slot, and the high 32 bits form
 * a tag that rejects other paths without fetching their text. Slots hold row numbers, not paths,
 * so Find needs the catalogue Build read, with its rows unchanged.
 */
#include "engine/case_index.h"

#include <bit>
#include <functional>

#include "fs/name_case.h"

namespace vantro {

namespace {

std::uint64_t FoldedHash(std::string_view path) {
    return std::hash<std::string>{}(fs::FoldCase(path));
}

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

void CaseIndex::Build(const FolderCatalogue& catalogue) {
    const std::size_t count = catalogue.Count();
    // At most half full, so a probe ends soon at a free slot.
    slots_.assign(std::bit_ceil(2 * count + 1), Key{});
    // The slot count is a power of two, so masking wraps the index: 3 rows give bit_ceil(7) = 8
    // slots and mask 7.
    mask_ = slots_.size() - 1;
    for (std::size_t row = 0; row < count; ++row) {
        const std::uint64_t hash = FoldedHash(catalogue.GetText(row, CatalogueColumn::RelativePath));
        std::size_t slot = static_cast<std::size_t>(hash) & mask_;
        while (slots_[slot].Row != kNoRow) slot = (slot + 1) & mask_;
        slots_[slot] = {TagOf(hash), static_cast<std::uint32_t>(row)};
    }
}

CaseIndex::Match CaseIndex::Find(const FolderCatalogue& catalogue, std::string_view path) const {
    Match match;
    if (slots_.empty()) return match;
    const std::uint64_t hash = FoldedHash(path);
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask_; slots_[slot].Row != kNoRow;
         slot = (slot + 1) & mask_) {
        if (slots_[slot].Tag != tag) continue;
        const std::uint32_t row = slots_[slot].Row;
        std::string text = catalogue.GetText(row, CatalogueColumn::RelativePath);
        // An exact hit does not end the walk, since another spelling may sit further along.
        if (text == path) {
            match.Exact = true;
            match.ExactRow = row;
        } else if (!match.OtherRow && fs::SameIgnoringCase(text, path)) {
            match.OtherRow = row;
            match.OtherPath = std::move(text);
        }
    }
    return match;
}

}  // namespace vantro
