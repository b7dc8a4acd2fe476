#include "engine/case_index.h"

#include <algorithm>
#include <functional>

#include "fs/name_case.h"

namespace vantro {

namespace {

std::uint64_t FoldedHash(std::string_view path) {
    return std::hash<std::string>{}(fs::FoldCase(path));
}

}  // namespace

void CaseIndex::Build(const FolderCatalogue& catalogue) {
    keys_.clear();
    const std::size_t count = catalogue.Count();
    keys_.reserve(count);
    for (std::size_t row = 0; row < count; ++row)
        keys_.push_back(
            {FoldedHash(catalogue.GetText(row, CatalogueColumn::RelativePath)), static_cast<std::uint32_t>(row)});
    std::stable_sort(keys_.begin(), keys_.end());
}

CaseIndex::Match CaseIndex::Find(const FolderCatalogue& catalogue, std::string_view path) const {
    Match match;
    const Key key{FoldedHash(path), 0};
    const auto [begin, end] = std::equal_range(keys_.begin(), keys_.end(), key);
    for (auto candidate = begin; candidate != end; ++candidate) {
        std::string text = catalogue.GetText(candidate->Row, CatalogueColumn::RelativePath);
        if (text == path) {
            match.Exact = true;
            match.ExactRow = candidate->Row;
        } else if (!match.OtherRow && fs::SameIgnoringCase(text, path)) {
            match.OtherRow = candidate->Row;
            match.OtherPath = std::move(text);
        }
    }
    return match;
}

}  // namespace vantro
