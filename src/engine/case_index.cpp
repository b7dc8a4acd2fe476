#include "engine/case_index.h"

#include <algorithm>
#include <functional>

#include "fs/name_case.h"

namespace vantro {

namespace {

std::uint64_t FoldedHash(std::string_view path, std::string& scratch) {
    fs::FoldCaseInto(path, scratch);
    return std::hash<std::string_view>{}(scratch);
}

}  // namespace

void CaseIndex::Build(const FolderCatalogue& catalogue) {
    keys_.clear();
    keys_.reserve(catalogue.Count());
    std::string scratch;
    std::uint32_t row = 0;
    static_cast<void>(catalogue.VisitPaths([&](std::string_view path) {
        keys_.push_back({FoldedHash(path, scratch), row++});
    }));
    std::stable_sort(keys_.begin(), keys_.end());
    IndexStarts();
    MarkSharedHashes();
}

void CaseIndex::MarkSharedHashes() {
    shared_.assign(keys_.size(), false);
    for (std::size_t key = 1; key < keys_.size(); ++key) {
        if (keys_[key].Hash != keys_[key - 1].Hash) continue;
        shared_[keys_[key].Row] = true;
        shared_[keys_[key - 1].Row] = true;
    }
}

void CaseIndex::IndexStarts() {
    int bits = 1;
    while (bits < 30 && (std::size_t{1} << bits) < keys_.size()) ++bits;
    shift_ = 64 - bits;
    starts_.assign((std::size_t{1} << bits) + 1, 0);
    std::size_t key = 0;
    for (std::size_t run = 0; run < starts_.size(); ++run) {
        while (key < keys_.size() && (keys_[key].Hash >> shift_) < run) ++key;
        starts_[run] = static_cast<std::uint32_t>(key);
    }
}

CaseIndex::Match CaseIndex::Find(const FolderCatalogue& catalogue, std::string_view path) const {
    Match match;
    thread_local std::string scratch;
    const Key key{FoldedHash(path, scratch), 0};
    if (keys_.empty()) return match;
    const std::size_t run = key.Hash >> shift_;
    const auto [begin, end] = std::equal_range(keys_.begin() + starts_[run], keys_.begin() + starts_[run + 1], key);
    for (auto candidate = begin; candidate != end; ++candidate) {
        if (catalogue.HasPath(candidate->Row, path)) {
            match.Exact = true;
            match.ExactRow = candidate->Row;
            continue;
        }
        if (match.OtherRow) continue;
        std::string text = catalogue.GetText(candidate->Row, CatalogueColumn::RelativePath);
        if (fs::SameIgnoringCase(text, path)) {
            match.OtherRow = candidate->Row;
            match.OtherPath = std::move(text);
        }
    }
    return match;
}

}  // namespace vantro
