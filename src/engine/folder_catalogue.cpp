#include "engine/folder_catalogue.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantro {

namespace {
// Texts longer than a length field can hold are cut; no real size or date text comes near it.
std::string_view Fit(std::string_view text, std::size_t limit) {
    return text.substr(0, std::min(text.size(), limit));
}
}  // namespace

FolderCatalogue::PackedRow FolderCatalogue::Pack(std::string_view path, std::string_view size, std::string_view date,
                                                 bool marked) {
    path = Fit(path, std::numeric_limits<std::uint32_t>::max());
    size = Fit(size, std::numeric_limits<std::uint16_t>::max());
    date = Fit(date, std::numeric_limits<std::uint16_t>::max());
    PackedRow row;
    const std::size_t total = path.size() + size.size() + date.size();
    row.Bytes = std::make_unique_for_overwrite<char[]>(total == 0 ? 1 : total);
    char* out = row.Bytes.get();
    std::memcpy(out, path.data(), path.size());
    std::memcpy(out + path.size(), size.data(), size.size());
    std::memcpy(out + path.size() + size.size(), date.data(), date.size());
    row.PathLength = static_cast<std::uint32_t>(path.size());
    row.SizeLength = static_cast<std::uint16_t>(size.size());
    row.DateLength = static_cast<std::uint16_t>(date.size());
    row.Marked = marked;
    return row;
}

std::string_view FolderCatalogue::PackedRow::Text(CatalogueColumn column) const {
    const char* base = Bytes.get();
    switch (column) {
        case CatalogueColumn::RelativePath:
            return {base, PathLength};
        case CatalogueColumn::SizeText:
            return {base + PathLength, SizeLength};
        case CatalogueColumn::DateText:
            return {base + PathLength + SizeLength, DateLength};
    }
    return {};
}

FileEntry FolderCatalogue::PackedRow::Unpack() const {
    return FileEntry{std::string(Text(CatalogueColumn::RelativePath)), std::string(Text(CatalogueColumn::SizeText)),
                     std::string(Text(CatalogueColumn::DateText)), Marked};
}

void FolderCatalogue::Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    rows_.shrink_to_fit();
    ++revision_;
}

std::size_t FolderCatalogue::Count() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

std::size_t FolderCatalogue::AppendRow(std::string_view relativePath, std::string_view sizeText,
                                       std::string_view dateText) {
    PackedRow row = Pack(relativePath, sizeText, dateText, false);
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
    ++revision_;
    return rows_.size() - 1;
}

std::string FolderCatalogue::GetText(std::size_t row, CatalogueColumn column) const {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return {};
    return std::string(rows_[row].Text(column));
}

FileEntry FolderCatalogue::GetRow(std::size_t row) const {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return {};
    return rows_[row].Unpack();
}

void FolderCatalogue::SetText(std::size_t row, CatalogueColumn column, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size() || column == CatalogueColumn::RelativePath) return;
    PackedRow& current = rows_[row];
    const std::string path(current.Text(CatalogueColumn::RelativePath));
    const std::string size =
        column == CatalogueColumn::SizeText ? std::string(text) : std::string(current.Text(CatalogueColumn::SizeText));
    const std::string date =
        column == CatalogueColumn::DateText ? std::string(text) : std::string(current.Text(CatalogueColumn::DateText));
    current = Pack(path, size, date, current.Marked);
    ++revision_;
}

void FolderCatalogue::SetMarked(std::size_t row, bool marked) {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size() || rows_[row].Marked == marked) return;
    rows_[row].Marked = marked;
    ++revision_;
}

bool FolderCatalogue::IsMarked(std::size_t row) const {
    std::lock_guard lock(mutex_);
    return row < rows_.size() && rows_[row].Marked;
}

void FolderCatalogue::RemoveRow(std::size_t row) {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    ++revision_;
}

std::size_t FolderCatalogue::CountMarked() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const PackedRow& r) { return r.Marked; }));
}

std::vector<FileEntry> FolderCatalogue::Rows() const {
    std::lock_guard lock(mutex_);
    std::vector<FileEntry> result;
    result.reserve(rows_.size());
    for (const PackedRow& row : rows_) result.push_back(row.Unpack());
    return result;
}

void FolderCatalogue::Assign(const std::vector<FileEntry>& rows) {
    std::vector<PackedRow> packed;
    packed.reserve(rows.size());
    for (const FileEntry& row : rows) packed.push_back(Pack(row.RelativePath, row.SizeText, row.DateText, row.Marked));
    std::lock_guard lock(mutex_);
    rows_ = std::move(packed);
    ++revision_;
}

void FolderCatalogue::Sort(const std::function<bool(const FileEntry&, const FileEntry&)>& less) {
    std::lock_guard lock(mutex_);
    std::vector<FileEntry> unpacked;
    unpacked.reserve(rows_.size());
    for (const PackedRow& row : rows_) unpacked.push_back(row.Unpack());
    std::vector<std::size_t> order(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(unpacked[a], unpacked[b]); });
    std::vector<PackedRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t index : order) sorted.push_back(std::move(rows_[index]));
    rows_ = std::move(sorted);
    ++revision_;
}

bool FolderCatalogue::Reorder(const std::vector<std::size_t>& order, std::uint64_t revision) {
    std::lock_guard lock(mutex_);
    if (revision != revision_ || order.size() != rows_.size()) return false;
    std::vector<bool> seen(rows_.size(), false);
    for (const std::size_t index : order) {
        if (index >= rows_.size() || seen[index]) return false;
        seen[index] = true;
    }
    std::vector<PackedRow> sorted;
    sorted.reserve(rows_.size());
    for (const std::size_t index : order) sorted.push_back(std::move(rows_[index]));
    rows_ = std::move(sorted);
    ++revision_;
    return true;
}

std::uint64_t FolderCatalogue::Revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

}  // namespace vantro
