/*
 * Finds a catalogue's rows by path whatever the letter case, through a hash table that holds row
 * numbers and tags but no paths. Build and Find fold and hash a path alike, so spellings differing
 * only in case meet on one probe path. Find reads the candidates' paths back from the catalogue,
 * so it needs the one Build indexed, with its row numbers unchanged.
 */
#include "engine/plan/case_index.h"

#include <functional>

#include "fs/name_case.h"

namespace vantro::engine::plan {

namespace {

std::uint64_t FoldedHash(std::string_view path, std::string& scratch) {
    fs::FoldCaseInto(path, scratch);
    return std::hash<std::string_view>{}(scratch);
}

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

void CaseIndex::Build(const FolderCatalogue& catalogue) {
    const std::size_t count = catalogue.Count();
    // At most two thirds full, so a probe ends soon at a free slot; not rounded to a power of two, which
    // would cost up to twice the memory of a large catalogue.
    slots_.assign(count + count / 2 + 1, Key{});
    shared_.assign(count, false);
    std::string scratch;
    std::uint32_t row = 0;
    static_cast<void>(catalogue.VisitPaths([&](std::string_view path) { Insert(FoldedHash(path, scratch), row++); }));
}

void CaseIndex::Insert(std::uint64_t hash, std::uint32_t row) {
    const std::uint32_t tag = TagOf(hash);
    std::size_t slot = HomeSlot(hash);
    // Ends because Build leaves a free slot: 4 rows get 4 + 2 + 1 = 7 slots.
    for (; slots_[slot].Row != kNoRow; slot = NextSlot(slot)) {
        if (slots_[slot].Tag != tag) continue;
        // Equal tags may be mere collision, which costs only a needless look-up later.
        shared_[slots_[slot].Row] = true;
        shared_[row] = true;
    }
    slots_[slot] = {tag, row};
}

CaseIndex::Match CaseIndex::Find(const FolderCatalogue& catalogue, std::string_view path) const {
    Match match;
    // Before Build there is no slot 0 for the probe to read.
    if (slots_.empty()) return match;
    thread_local std::string scratch;
    const std::uint64_t hash = FoldedHash(path, scratch);
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t slot = HomeSlot(hash); slots_[slot].Row != kNoRow; slot = NextSlot(slot)) {
        if (slots_[slot].Tag != tag) continue;
        const std::uint32_t row = slots_[slot].Row;
        if (catalogue.HasPath(row, path)) {
            match.Exact = true;
            match.ExactRow = row;
            // Another spelling may still follow on the probe path.
            continue;
        }
        if (match.OtherRow) continue;
        std::string text = catalogue.GetText(row, CatalogueColumn::RelativePath);
        if (fs::SameIgnoringCase(text, path)) {
            match.OtherRow = row;
            match.OtherPath = std::move(text);
        }
    }
    return match;
}

}  // namespace vantro::engine::plan
