#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/entry_attributes.h"
#include "engine/layer_names.h"
#include "fs/file_time.h"

namespace vantro::engine {

inline constexpr std::string_view kFolderDateText = "FOLDER";

enum class RowKind : std::uint8_t { File, Link, Folder };

// One catalogue row: what it is, its size and modification time, and the plan mark. The texts the
// lists show and content files store are made from the numbers, except for a row read from texts
// (a content file), which keeps them as read: another program may have written a size or a date
// that no number gives back, and saving must give them back byte for byte.
struct FileEntry {
    std::string RelativePath;
    RowKind Kind = RowKind::File;
    // Signed: an older content file may hold a negative size (see SizeMatches).
    std::int64_t Size = 0;
    // Zero for a folder and for a row that keeps its texts.
    FileTime ModificationTime;
    bool Marked = false;
    bool KeepsTexts = false;
    std::string KeptSizeText;
    std::string KeptDateText;
    // What a scan read of the entry besides its size and time; none for a row from texts (they are
    // never compared for attributes) or one a scan did not make.
    std::optional<EntryAttributes> Attributes;

    // A row as texts give it: a folder when the date text is "FOLDER", the size read as
    // ParseSizeText reads it; the texts are kept.
    [[nodiscard]] static FileEntry FromTexts(std::string relativePath, std::string sizeText, std::string dateText,
                                             bool marked = false);

    [[nodiscard]] bool IsFolder() const { return Kind == RowKind::Folder; }
    // The bytes a copy of the row moves, for progress: 0 for a folder or a size that is no size.
    [[nodiscard]] std::int64_t ListedSize() const { return IsFolder() || Size < 0 ? 0 : Size; }
    [[nodiscard]] std::string SizeText() const;
    [[nodiscard]] std::string DateText() const;
};

// The date text of a row made from numbers, for callers that make many: files of one folder often
// share their second, and the local-time conversion is the costly part.
class RowDateTexts {
public:
    [[nodiscard]] std::string_view Text(const FileEntry& row);
    // The date text of a file row made from numbers, by its modification time.
    [[nodiscard]] std::string_view FileText(FileTime modificationTime);

private:
    bool valid_ = false;
    std::int64_t seconds_ = 0;
    std::string text_;
};

// The three texts of a row as the lists show them and content files store them.
struct RowTexts {
    std::string_view RelativePath;
    std::string_view SizeText;
    std::string_view DateText;
};

// What a scan saw of an entry, without its path.
struct RowNumbers {
    RowKind Kind = RowKind::File;
    std::int64_t Size = 0;
    FileTime ModificationTime;
    std::optional<EntryAttributes> Attributes;
};

// A marked row and where it stands in its catalogue.
struct MarkedRow {
    std::size_t Index = 0;
    FileEntry Row;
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
    // A row from texts, which it keeps (content files, hand-made rows).
    std::size_t AppendRow(std::string_view relativePath, std::string_view sizeText, std::string_view dateText);
    // A row as a scan or a copy finds it: only the numbers are kept.
    std::size_t AppendEntry(std::string_view relativePath, RowKind kind, std::int64_t size, FileTime modificationTime,
                            const std::optional<EntryAttributes>& attributes = std::nullopt);
    // A row as given, texts kept only if it keeps them; unmarked, as every appended row is.
    std::size_t Append(const FileEntry& row);
    [[nodiscard]] std::string GetText(std::size_t row, CatalogueColumn column) const;
    [[nodiscard]] FileEntry GetRow(std::size_t row) const;
    [[nodiscard]] RowKind Kind(std::size_t row) const;
    // Up to count rows from first on into rows (resized to what there is), reusing its strings: one
    // lock for a whole batch.
    void ReadRows(std::size_t first, std::size_t count, std::vector<FileEntry>& rows) const;
    // The numbers of a row made from them (a scan's); none for a row that keeps its texts.
    [[nodiscard]] std::optional<RowNumbers> Numbers(std::size_t row) const;
    // Whether the row's path is exactly path, without copying it.
    [[nodiscard]] bool HasPath(std::size_t row, std::string_view path) const;
    void SetText(std::size_t row, CatalogueColumn column, std::string_view text);
    void SetMarked(std::size_t row, bool marked);
    [[nodiscard]] bool IsMarked(std::size_t row) const;
    void RemoveRow(std::size_t row);

    [[nodiscard]] std::size_t CountMarked() const;
    // The marked rows alone, in order: a plan is usually a small part of a large catalogue.
    [[nodiscard]] std::vector<MarkedRow> MarkedRows() const;
    [[nodiscard]] std::vector<FileEntry> Rows() const;
    // Hands each row's texts to visit in order, under the lock and without copying the rows; the
    // texts live until visit returns. Returns the number of rows visited.
    std::size_t VisitTexts(const std::function<void(const RowTexts&)>& visit) const;
    // The same for whole rows: one row at a time is unpacked, into the same entry.
    std::size_t VisitRows(const std::function<void(const FileEntry&)>& visit) const;
    // The same for the paths alone.
    std::size_t VisitPaths(const std::function<void(std::string_view)>& visit) const;
    // Replaces every row at once (content files).
    void Assign(const std::vector<FileEntry>& rows);
    // Replaces every row with other's at once, leaving other empty; nothing is copied.
    void TakeRowsOf(FolderCatalogue& other);
    // Reorders the rows stably; marks travel with their rows.
    void Sort(const std::function<bool(const FileEntry&, const FileEntry&)>& less);
    // Puts the rows in the given order (new row i is old row order[i]), marks travelling with them,
    // if order is a permutation of all rows and nothing changed since Revision() gave revision;
    // otherwise changes nothing and returns false. Lets a caller sort on keys of its own.
    [[nodiscard]] bool Reorder(const std::vector<std::size_t>& order, std::uint64_t revision);

    // Grows with every change of rows or marks, so a view can tell cheaply whether to refresh.
    [[nodiscard]] std::uint64_t Revision() const;

private:
    // Mode, owner and group: the rows of a tree share a few of them, so each catalogue keeps every
    // one it met once, and a row its number in that list.
    struct AttributeSet {
        std::uint16_t Mode = 0;
        std::uint32_t Owner = 0;
        std::uint32_t Group = 0;
        bool operator==(const AttributeSet&) const = default;
    };
    class AttributeSets {
    public:
        static constexpr std::uint16_t kInRow = 0xFFFF;  // no number left: the row holds its set
        [[nodiscard]] std::uint16_t NumberOf(const AttributeSet& set);
        [[nodiscard]] const AttributeSet& At(std::uint16_t number) const { return sets_[number]; }
        void Clear();

    private:
        std::vector<AttributeSet> sets_;
        std::unordered_map<std::uint64_t, std::vector<std::uint16_t>> byHash_;
        std::uint16_t last_ = kInRow;  // rows of one folder mostly share theirs
    };

    // One allocation per row keeps a million rows small: the path, then either the time (a folder row
    // has none; 8 bytes, or 20 for a time no count of nanoseconds holds: PackedTimeCount) and the
    // attributes where the row carries them (mode, owner and group only where the catalogue's sets
    // had no number left for them, 10 bytes; then the 8 of the extended attributes' digest only where
    // the entry has some), or the two kept texts, back to back.
    struct PackedRow {
        std::unique_ptr<char[]> Bytes;
        // A row from numbers: its size. A row keeping texts: the texts' lengths, the size text's in
        // the low 16 bits and the date text's in the next 16.
        std::int64_t Number = 0;
        std::uint32_t PathLength = 0;
        RowKind Kind = RowKind::File;
        bool KeepsTexts : 1 = false;
        bool Marked : 1 = false;
        std::uint8_t AttributeFlags : 3 = 0;  // kCarries, kXattrsRead, kHasXattrs
        std::uint16_t SetNumber = AttributeSets::kInRow;

        [[nodiscard]] std::string_view Path() const { return {Bytes.get(), PathLength}; }
        [[nodiscard]] std::size_t SizeLength() const {
            return KeepsTexts ? static_cast<std::size_t>(Number & 0xFFFF) : 0;
        }
        [[nodiscard]] std::size_t DateLength() const {
            return KeepsTexts ? static_cast<std::size_t>((Number >> 16) & 0xFFFF) : 0;
        }
        [[nodiscard]] FileTime ModificationTime() const;
        [[nodiscard]] std::size_t TimeBytes() const;
        [[nodiscard]] std::optional<EntryAttributes> Attributes(const AttributeSets& sets) const;
        [[nodiscard]] std::string Text(CatalogueColumn column) const;
        [[nodiscard]] FileEntry Unpack(const AttributeSets& sets) const;
        void UnpackInto(FileEntry& row, const AttributeSets& sets) const;
    };
    // A million rows a side: the row must not outgrow its three words.
    static_assert(sizeof(PackedRow) <= 3 * sizeof(void*));
    [[nodiscard]] static PackedRow Pack(const FileEntry& row, AttributeSets& sets);
    [[nodiscard]] static PackedRow PackTexts(std::string_view path, std::string_view size, std::string_view date,
                                             bool marked);

    mutable std::mutex mutex_;
    std::vector<PackedRow> rows_;
    AttributeSets sets_;
    std::uint64_t revision_ = 0;
};

}  // namespace vantro::engine
