#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantro {

inline constexpr std::string_view kFolderDateText = "FOLDER";

// One catalogue row: the three texts the lists show and content files store, and the plan mark.
struct FileEntry {
    std::string RelativePath;
    std::string SizeText;
    std::string DateText;
    bool Marked = false;

    [[nodiscard]] bool IsFolder() const { return DateText == kFolderDateText; }
};

enum class CatalogueColumn : int { RelativePath = 0, SizeText = 1, DateText = 2 };

// The ordered rows of one side. The worker and the window both use it during a run, so every
// operation takes the lock; an index past the end reads as an empty row and writes nothing.
class FolderCatalogue {
public:
    FolderCatalogue() = default;
    FolderCatalogue(const FolderCatalogue&) = delete;
    FolderCatalogue& operator=(const FolderCatalogue&) = delete;

    void Clear();
    [[nodiscard]] std::size_t Count() const;
    std::size_t AppendRow(std::string_view relativePath, std::string_view sizeText, std::string_view dateText);
    [[nodiscard]] std::string GetText(std::size_t row, CatalogueColumn column) const;
    [[nodiscard]] FileEntry GetRow(std::size_t row) const;
    void SetText(std::size_t row, CatalogueColumn column, std::string_view text);
    void SetMarked(std::size_t row, bool marked);
    [[nodiscard]] bool IsMarked(std::size_t row) const;
    void RemoveRow(std::size_t row);

    [[nodiscard]] std::size_t CountMarked() const;
    [[nodiscard]] std::vector<FileEntry> Rows() const;
    // Replaces every row at once (content files).
    void Assign(const std::vector<FileEntry>& rows);
    // Reorders the rows stably; marks travel with their rows.
    void Sort(const std::function<bool(const FileEntry&, const FileEntry&)>& less);
    // Puts the rows in the given order (new row i is old row order[i]), marks travelling with them,
    // if order is a permutation of all rows and nothing changed since Revision() gave revision;
    // otherwise changes nothing and returns false. Lets a caller sort on keys of its own.
    [[nodiscard]] bool Reorder(const std::vector<std::size_t>& order, std::uint64_t revision);

    // Grows with every change of rows or marks, so a view can tell cheaply whether to refresh.
    [[nodiscard]] std::uint64_t Revision() const;

private:
    // One allocation per row holding the three texts back to back keeps a million rows small.
    struct PackedRow {
        std::unique_ptr<char[]> Bytes;
        std::uint32_t PathLength = 0;
        std::uint16_t SizeLength = 0;
        std::uint16_t DateLength = 0;
        bool Marked = false;

        [[nodiscard]] std::string_view Text(CatalogueColumn column) const;
        [[nodiscard]] FileEntry Unpack() const;
    };
    [[nodiscard]] static PackedRow Pack(std::string_view path, std::string_view size, std::string_view date,
                                        bool marked);

    mutable std::mutex mutex_;
    std::vector<PackedRow> rows_;
    std::uint64_t revision_ = 0;
};

}  // namespace vantro
