/*
 * Keeps an ordered list of file, link and folder rows in packed form, one block of bytes per row,
 * and converts between that form and FileEntry. Rows enter through Pack or PackTexts and leave
 * through UnpackInto, Text or the visiting methods. A packed row may name its mode, owner and
 * group by a number that indexes sets_, so rows_ and sets_ belong together and are replaced, moved
 * and emptied as a pair. One mutex guards both along with revision_, which lets Reorder refuse an
 * order worked out from older rows.
 */
#include "engine/folder_catalogue.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "engine/plan/row_comparison.h"
#include "fs/entry_info.h"
#include "fs/local_date.h"

namespace vantro::engine {

namespace {
// Texts longer than a length field can hold are cut; no real size or date text comes near it.
std::string_view Fit(std::string_view text, std::size_t limit) {
    // Only the view is narrowed, nothing is copied: 65,540 characters against a limit of 65,535
    // lose the last five.
    return text.substr(0, std::min(text.size(), limit));
}

// A folder row made from numbers holds no time.
bool HoldsTime(RowKind kind) {
    // Pack, ModificationTime and TimeBytes must agree on this answer: it decides whether a time
    // follows the path, and so where the attributes start.
    return kind != RowKind::Folder;
}

// The number follows a path of varying length, so its address may not be aligned for a 64-bit
// access; memcpy works at each address.
void PutNumber(char* out, std::int64_t value) {
    std::memcpy(out, &value, sizeof value);
}
std::int64_t GetNumber(const char* in) {
    std::int64_t value = 0;
    std::memcpy(&value, in, sizeof value);
    return value;
}

// PackedRow::AttributeFlags.
constexpr std::uint8_t kCarries = 1;
// Separate from kHasXattrs, so a row can tell extended attributes that were not read from an entry
// that has none.
constexpr std::uint8_t kXattrsRead = 2;
constexpr std::uint8_t kHasXattrs = 4;
// Mode, owner and group, where the row holds them.
constexpr std::size_t kSetBytes = sizeof(std::uint16_t) + 2 * sizeof(std::uint32_t);

// Gives 0 without attributes, 1 when the extended ones were not read, 3 when they were read and
// there are none, 7 when there are some. HasXattrs counts only together with XattrsRead.
std::uint8_t FlagsOf(const std::optional<EntryAttributes>& attributes) {
    if (!attributes) return 0;
    std::uint8_t flags = kCarries;
    if (attributes->XattrsRead) flags |= kXattrsRead;
    if (attributes->XattrsRead && attributes->HasXattrs) flags |= kHasXattrs;
    return flags;
}

// Must count exactly what PutAttributes writes, since Pack sizes the block by it. A set in the row
// plus a digest takes 10 + 8 = 18 bytes; a numbered set without a digest takes none.
std::size_t AttributeBytesOf(std::uint8_t flags, bool setInRow) {
    if ((flags & kCarries) == 0) return 0;
    return (setInRow ? kSetBytes : 0) + ((flags & kHasXattrs) != 0 ? sizeof(std::uint64_t) : 0);
}

// Attributes reads the fields back at these same offsets: mode at 0, owner at 2, group at 6,
// without padding. Moving out past the set puts the digest right behind it, or at the very start
// when the set is numbered.
void PutAttributes(char* out, const EntryAttributes& attributes, std::uint8_t flags, bool setInRow) {
    if (setInRow) {
        std::memcpy(out, &attributes.Mode, sizeof attributes.Mode);
        std::memcpy(out + 2, &attributes.Owner, sizeof attributes.Owner);
        std::memcpy(out + 6, &attributes.Group, sizeof attributes.Group);
        out += kSetBytes;
    }
    if ((flags & kHasXattrs) != 0) std::memcpy(out, &attributes.XattrDigest, sizeof(std::uint64_t));
}

// Only picks the bucket in byHash_. NumberOf compares the sets themselves, so two different sets
// with the same hash still get numbers of their own.
std::uint64_t HashOf(std::uint16_t mode, std::uint32_t owner, std::uint32_t group) {
    return (static_cast<std::uint64_t>(owner) << 32 | group) * 0x9E3779B97F4A7C15ULL ^ mode;
}

std::string SizeTextOf(std::int64_t size) {
    const fmt::format_int text(size);
    return {text.data(), text.size()};
}
}  // namespace

// Kind and size are read before the texts are moved into the row, as the parameters cannot be
// relied on afterwards. The date text is not turned back into a time, so ModificationTime stays
// zero.
FileEntry FileEntry::FromTexts(std::string relativePath, std::string sizeText, std::string dateText, bool marked) {
    FileEntry row;
    row.RelativePath = std::move(relativePath);
    row.Kind = dateText == kFolderDateText ? RowKind::Folder : RowKind::File;
    row.Size = ParseSizeText(sizeText);
    row.Marked = marked;
    row.KeepsTexts = true;
    row.KeptSizeText = std::move(sizeText);
    row.KeptDateText = std::move(dateText);
    return row;
}

std::string FileEntry::SizeText() const {
    return KeepsTexts ? KeptSizeText : SizeTextOf(Size);
}

// Only whole seconds go into the text, so times that differ by a fraction of a second can read the
// same.
std::string FileEntry::DateText() const {
    if (KeepsTexts) return KeptDateText;
    if (Kind == RowKind::Folder) return std::string(kFolderDateText);
    return FormatLocalDate(ModificationTime.Seconds);
}

// The view points into row, the folder constant or text_, so it holds only while row is unchanged
// and until a later call formats another second.
std::string_view RowDateTexts::Text(const FileEntry& row) {
    if (row.KeepsTexts) return row.KeptDateText;
    if (row.Kind == RowKind::Folder) return kFolderDateText;
    return FileText(row.ModificationTime);
}

std::string_view RowDateTexts::FileText(FileTime modificationTime) {
    const std::int64_t seconds = modificationTime.Seconds;
    // Zero is a real second too: without valid_ a first file dated 0 would match the initial
    // seconds_ and get the empty text_.
    if (!valid_ || seconds != seconds_) {
        text_ = FormatLocalDate(seconds);
        seconds_ = seconds;
        valid_ = true;
    }
    return text_;
}

// Lays path, size and date back to back without separators; only the stored lengths tell where
// each one ends.
FolderCatalogue::PackedRow FolderCatalogue::PackTexts(std::string_view path, std::string_view size,
                                                      std::string_view date, bool marked) {
    // The cuts come before the total is taken, so the block, the copies and the stored lengths all
    // agree.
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
    // A size text of 4 characters and the date text "FOLDER" of 6 give 4 + 6 * 65,536 = 393,220;
    // SizeLength and DateLength take the two halves apart again.
    row.Number = static_cast<std::int64_t>(size.size() | (date.size() << 16));
    // The date text alone decides the kind, by the same test as in FromTexts.
    row.Kind = date == kFolderDateText ? RowKind::Folder : RowKind::File;
    row.KeepsTexts = true;
    row.Marked = marked;
    return row;
}

// Finds the number of a set or adds the set: the last one used is tried first, then the hash
// bucket, both by full equality. Sets are only appended, so numbers already given to rows stay
// right while the list grows. Numbers run from 0 to 65,534; once they are used up, a new set gets
// kInRow and Pack writes it into the row itself.
std::uint16_t FolderCatalogue::AttributeSets::NumberOf(const AttributeSet& set) {
    if (last_ != kInRow && sets_[last_] == set) return last_;
    std::vector<std::uint16_t>& same = byHash_[HashOf(set.Mode, set.Owner, set.Group)];
    for (const std::uint16_t number : same) {
        if (sets_[number] == set) return last_ = number;
    }
    // last_ keeps its old value here. It is still a valid index, so the shortcut goes on working
    // for rows with a known set.
    if (sets_.size() >= kInRow) return kInRow;
    same.push_back(static_cast<std::uint16_t>(sets_.size()));
    sets_.push_back(set);
    return last_ = same.back();
}

// last_ has to be reset with the list, because NumberOf indexes sets_ with it first and would read
// past the end of an empty vector. Numbers held by rows lose their meaning here, so the callers
// drop those rows too.
void FolderCatalogue::AttributeSets::Clear() {
    sets_.clear();
    sets_.shrink_to_fit();
    byHash_.clear();
    last_ = kInRow;
}

// A row from numbers is laid out as path, time, attributes. A file with an 11-byte path, an
// ordinary time, a numbered set and a digest has its attributes at 11 + 8 = 19 and takes 27 bytes.
// The sets passed in must be the ones stored with the row, as SetNumber is an index into them.
FolderCatalogue::PackedRow FolderCatalogue::Pack(const FileEntry& entry, AttributeSets& sets) {
    if (entry.KeepsTexts) return PackTexts(entry.RelativePath, entry.KeptSizeText, entry.KeptDateText, entry.Marked);
    const std::string_view path = Fit(entry.RelativePath, std::numeric_limits<std::uint32_t>::max());
    const bool time = HoldsTime(entry.Kind);
    PackedRow row;
    const std::int64_t count = PackedTimeCount(entry.ModificationTime);
    // A wide time still starts with the 8-byte mark, which tells the readers that the longer form
    // follows.
    const std::size_t timeBytes = sizeof count + (count == kWideTimeMark ? kWideTimeBytes : 0);
    const std::uint8_t flags = FlagsOf(entry.Attributes);
    if (entry.Attributes)
        row.SetNumber = sets.NumberOf({entry.Attributes->Mode, entry.Attributes->Owner, entry.Attributes->Group});
    // Also true for a row without attributes, whose SetNumber keeps its default; its flags are 0,
    // so AttributeBytesOf still adds nothing.
    const bool setInRow = row.SetNumber == AttributeSets::kInRow;
    const std::size_t attributesAt = path.size() + (time ? timeBytes : 0);
    const std::size_t total = attributesAt + AttributeBytesOf(flags, setInRow);
    row.Bytes = std::make_unique_for_overwrite<char[]>(total == 0 ? 1 : total);
    std::memcpy(row.Bytes.get(), path.data(), path.size());
    if (time) {
        PutNumber(row.Bytes.get() + path.size(), count);
        if (count == kWideTimeMark) WriteWideTime(entry.ModificationTime, row.Bytes.get() + path.size() + sizeof count);
    }
    if (entry.Attributes) PutAttributes(row.Bytes.get() + attributesAt, *entry.Attributes, flags, setInRow);
    // The field is three bits wide and the flags add up to at most 7, so nothing is lost.
    row.AttributeFlags = flags & 7U;
    row.Number = entry.Size;
    row.PathLength = static_cast<std::uint32_t>(path.size());
    row.Kind = entry.Kind;
    row.Marked = entry.Marked;
    return row;
}

// The check has to come first: in a row with texts the bytes after the path are the size text, and
// in a folder row they are attributes, if there are any.
FileTime FolderCatalogue::PackedRow::ModificationTime() const {
    if (KeepsTexts || !HoldsTime(Kind)) return {};
    const char* at = Bytes.get() + PathLength;
    const std::int64_t count = GetNumber(at);
    return count == kWideTimeMark ? ReadWideTime(at + sizeof count) : FileTime::FromNanoseconds(count);
}

// Attributes steps over the time by this length, so it must match what Pack reserved: 0, 8 or 20
// bytes.
std::size_t FolderCatalogue::PackedRow::TimeBytes() const {
    if (KeepsTexts || !HoldsTime(Kind)) return 0;
    return GetNumber(Bytes.get() + PathLength) == kWideTimeMark ? sizeof(std::int64_t) + kWideTimeBytes
                                                                : sizeof(std::int64_t);
}

// The sets must be those the row was packed with; in another list the same number would name a
// different set or lie past the end.
std::optional<EntryAttributes> FolderCatalogue::PackedRow::Attributes(const AttributeSets& sets) const {
    if ((AttributeFlags & kCarries) == 0) return std::nullopt;
    const char* at = Bytes.get() + PathLength + TimeBytes();
    EntryAttributes attributes;
    if (SetNumber == AttributeSets::kInRow) {
        std::memcpy(&attributes.Mode, at, sizeof attributes.Mode);
        std::memcpy(&attributes.Owner, at + 2, sizeof attributes.Owner);
        std::memcpy(&attributes.Group, at + 6, sizeof attributes.Group);
        at += kSetBytes;
    } else {
        const AttributeSet& set = sets.At(SetNumber);
        attributes.Mode = set.Mode;
        attributes.Owner = set.Owner;
        attributes.Group = set.Group;
    }
    attributes.XattrsRead = (AttributeFlags & kXattrsRead) != 0;
    attributes.HasXattrs = (AttributeFlags & kHasXattrs) != 0;
    // at now stands behind the set or, if that is numbered, directly behind the time. Without the
    // flag the row has no digest bytes to read.
    if (attributes.HasXattrs) std::memcpy(&attributes.XattrDigest, at, sizeof(std::uint64_t));
    return attributes;
}

// Makes a single text without unpacking the whole row; for a row from numbers it is formatted anew
// on each call.
std::string FolderCatalogue::PackedRow::Text(CatalogueColumn column) const {
    const char* base = Bytes.get();
    if (column == CatalogueColumn::RelativePath) return std::string(Path());
    if (KeepsTexts) {
        if (column == CatalogueColumn::SizeText) return {base + PathLength, SizeLength()};
        return {base + PathLength + SizeLength(), DateLength()};
    }
    if (column == CatalogueColumn::SizeText) return SizeTextOf(Number);
    if (Kind == RowKind::Folder) return std::string(kFolderDateText);
    return FormatLocalDate(ModificationTime().Seconds);
}

FileEntry FolderCatalogue::PackedRow::Unpack(const AttributeSets& sets) const {
    FileEntry row;
    UnpackInto(row, sets);
    return row;
}

// The entry may still hold another row's values, as in ReadRows and VisitRows, so both branches
// set every field. A field added to FileEntry has to be set here too, or it would leak from one
// row into the next.
void FolderCatalogue::PackedRow::UnpackInto(FileEntry& row, const AttributeSets& sets) const {
    const char* base = Bytes.get();
    row.RelativePath.assign(base, PathLength);
    row.Kind = Kind;
    row.Marked = Marked;
    row.KeepsTexts = KeepsTexts;
    if (KeepsTexts) {
        row.KeptSizeText.assign(base + PathLength, SizeLength());
        row.KeptDateText.assign(base + PathLength + SizeLength(), DateLength());
        // Number holds the text lengths in such a row, so the size has to come from the text.
        row.Size = ParseSizeText(row.KeptSizeText);
        row.ModificationTime = {};
        row.Attributes.reset();
        return;
    }
    row.KeptSizeText.clear();
    row.KeptDateText.clear();
    row.Size = Number;
    row.ModificationTime = ModificationTime();
    row.Attributes = Attributes(sets);
}

// Rows and sets go under one lock, so no reader meets a row whose number points into an emptied
// list.
void FolderCatalogue::Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    rows_.shrink_to_fit();
    sets_.Clear();
    ++revision_;
}

std::size_t FolderCatalogue::Count() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

std::size_t FolderCatalogue::AppendRow(std::string_view relativePath, std::string_view sizeText,
                                       std::string_view dateText) {
    // PackTexts touches no shared state, so the copying is done before the lock is taken.
    PackedRow row = PackTexts(relativePath, sizeText, dateText, false);
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
    ++revision_;
    return rows_.size() - 1;
}

std::size_t FolderCatalogue::AppendEntry(std::string_view relativePath, RowKind kind, std::int64_t size,
                                         FileTime modificationTime, const std::optional<EntryAttributes>& attributes) {
    FileEntry entry;
    entry.RelativePath = relativePath;
    entry.Kind = kind;
    entry.Size = size;
    entry.ModificationTime = kind == RowKind::Folder ? FileTime{} : modificationTime;
    entry.Attributes = attributes;
    return Append(entry);
}

std::size_t FolderCatalogue::Append(const FileEntry& entry) {
    std::lock_guard lock(mutex_);
    // Unlike in AppendRow, packing needs the lock, because it may add to sets_. Pack copies the
    // mark as well, so it is taken off afterwards.
    PackedRow row = Pack(entry, sets_);
    row.Marked = false;
    rows_.push_back(std::move(row));
    ++revision_;
    return rows_.size() - 1;
}

std::string FolderCatalogue::GetText(std::size_t row, CatalogueColumn column) const {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return {};
    return rows_[row].Text(column);
}

bool FolderCatalogue::HasPath(std::size_t row, std::string_view path) const {
    std::lock_guard lock(mutex_);
    return row < rows_.size() && rows_[row].Path() == path;
}

FileEntry FolderCatalogue::GetRow(std::size_t row) const {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size()) return {};
    return rows_[row].Unpack(sets_);
}

void FolderCatalogue::ReadRows(std::size_t first, std::size_t count, std::vector<FileEntry>& rows) const {
    std::lock_guard lock(mutex_);
    // With 10 rows, first 8 and count 5, end is 8 + min(5, 2) = 10 and two rows are read. Taking
    // the minimum before adding keeps a huge count from overflowing; a first past the end gives an
    // empty result.
    const std::size_t end = first < rows_.size() ? first + std::min(count, rows_.size() - first) : first;
    rows.resize(end - first);
    for (std::size_t i = first; i < end; ++i) rows_[i].UnpackInto(rows[i - first], sets_);
}

std::optional<RowNumbers> FolderCatalogue::Numbers(std::size_t row) const {
    std::lock_guard lock(mutex_);
    // The Number of a row with texts holds lengths, not a size, so it must not be handed out.
    if (row >= rows_.size() || rows_[row].KeepsTexts) return std::nullopt;
    const PackedRow& packed = rows_[row];
    return RowNumbers{packed.Kind, packed.Number, packed.ModificationTime(), packed.Attributes(sets_)};
}

RowKind FolderCatalogue::Kind(std::size_t row) const {
    std::lock_guard lock(mutex_);
    return row < rows_.size() ? rows_[row].Kind : RowKind::File;
}

// The row is packed again from texts, so its exact time and its attributes are gone afterwards.
// The kind is judged anew as well: setting the date to "FOLDER" makes the row a folder.
void FolderCatalogue::SetText(std::size_t row, CatalogueColumn column, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (row >= rows_.size() || column == CatalogueColumn::RelativePath) return;
    PackedRow& current = rows_[row];
    // The row now keeps texts: the one given and the other as it is shown.
    const std::string path(current.Path());
    const std::string size =
        column == CatalogueColumn::SizeText ? std::string(text) : current.Text(CatalogueColumn::SizeText);
    const std::string date =
        column == CatalogueColumn::DateText ? std::string(text) : current.Text(CatalogueColumn::DateText);
    current = PackTexts(path, size, date, current.Marked);
    ++revision_;
}

void FolderCatalogue::SetMarked(std::size_t row, bool marked) {
    std::lock_guard lock(mutex_);
    // Setting a mark the row already has leaves revision_ alone, so a view need not refresh and an
    // order waiting for Reorder stays usable.
    if (row >= rows_.size() || rows_[row].Marked == marked) return;
    rows_[row].Marked = marked;
    ++revision_;
}

bool FolderCatalogue::IsMarked(std::size_t row) const {
    std::lock_guard lock(mutex_);
    return row < rows_.size() && rows_[row].Marked;
}

// Later rows move down by one, so indexes a caller took earlier no longer fit them. The row's
// attribute set stays in sets_, as other rows may share its number.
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

// Each index holds only as long as no row is removed or moved; the lock is released before the
// caller uses it.
std::vector<MarkedRow> FolderCatalogue::MarkedRows() const {
    std::lock_guard lock(mutex_);
    std::vector<MarkedRow> marked;
    for (std::size_t index = 0; index < rows_.size(); ++index)
        if (rows_[index].Marked) marked.push_back({index, rows_[index].Unpack(sets_)});
    return marked;
}

std::vector<FileEntry> FolderCatalogue::Rows() const {
    std::lock_guard lock(mutex_);
    std::vector<FileEntry> result;
    result.reserve(rows_.size());
    for (const PackedRow& row : rows_) result.push_back(row.Unpack(sets_));
    return result;
}

// visit runs with mutex_ held, and std::mutex is not recursive, so it must not call back into this
// catalogue. The same goes for VisitRows and VisitPaths.
std::size_t FolderCatalogue::VisitTexts(const std::function<void(const RowTexts&)>& visit) const {
    std::lock_guard lock(mutex_);
    RowDateTexts dates;
    for (const PackedRow& row : rows_) {
        const char* base = row.Bytes.get();
        if (row.KeepsTexts) {
            visit({row.Path(),
                   {base + row.PathLength, row.SizeLength()},
                   {base + row.PathLength + row.SizeLength(), row.DateLength()}});
            continue;
        }
        // size and dates own the characters the views point to, and both outlast the call to
        // visit.
        const fmt::format_int size(row.Number);
        const std::string_view date =
            row.Kind == RowKind::Folder ? kFolderDateText : dates.FileText(row.ModificationTime());
        visit({row.Path(), {size.data(), size.size()}, date});
    }
    return rows_.size();
}

// Packs into a fresh list of sets before locking, so other threads wait only for the exchange.
// Marks are kept here, unlike in Append.
void FolderCatalogue::Assign(const std::vector<FileEntry>& rows) {
    std::vector<PackedRow> packed;
    AttributeSets sets;
    packed.reserve(rows.size());
    for (const FileEntry& row : rows) packed.push_back(Pack(row, sets));
    std::lock_guard lock(mutex_);
    rows_ = std::move(packed);
    sets_ = std::move(sets);
    ++revision_;
}

std::size_t FolderCatalogue::VisitRows(const std::function<void(const FileEntry&)>& visit) const {
    std::lock_guard lock(mutex_);
    FileEntry row;
    for (const PackedRow& packed : rows_) {
        packed.UnpackInto(row, sets_);
        // The next round overwrites this entry, so a visitor that needs a row later has to copy
        // it.
        visit(row);
    }
    return rows_.size();
}

std::size_t FolderCatalogue::VisitPaths(const std::function<void(std::string_view)>& visit) const {
    std::lock_guard lock(mutex_);
    for (const PackedRow& row : rows_) visit(row.Path());
    return rows_.size();
}

void FolderCatalogue::TakeRowsOf(FolderCatalogue& other) {
    // Locking the same mutex twice would be undefined, and there is nothing to move anyway.
    if (&other == this) return;
    // scoped_lock takes both mutexes without deadlock, even if another thread moves rows the
    // opposite way at the same time.
    std::scoped_lock lock(mutex_, other.mutex_);
    rows_ = std::move(other.rows_);
    sets_ = std::move(other.sets_);
    other.rows_.clear();
    // Moving the sets leaves last_ at its old number in other; Clear resets it, so the next row
    // added there does not look into an empty list.
    other.sets_.Clear();
    ++revision_;
    ++other.revision_;
}

// Sorts indexes over unpacked copies and then moves the packed rows into that order, so the stored
// rows keep their form. less runs under the lock and must not call this catalogue.
void FolderCatalogue::Sort(const std::function<bool(const FileEntry&, const FileEntry&)>& less) {
    std::lock_guard lock(mutex_);
    std::vector<FileEntry> unpacked;
    unpacked.reserve(rows_.size());
    // Comparators look at the shown texts many times per row: they are made once here.
    RowDateTexts dates;
    for (const PackedRow& row : rows_) {
        FileEntry& entry = unpacked.emplace_back(row.Unpack(sets_));
        if (entry.KeepsTexts) continue;
        // Both texts are made before KeepsTexts is set; after that, SizeText and Text would return
        // the kept strings, which are still empty.
        entry.KeptSizeText = entry.SizeText();
        entry.KeptDateText = dates.Text(entry);
        entry.KeepsTexts = true;
    }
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
    // The revision catches changes that leave the number of rows the same, such as a new text or
    // mark.
    if (revision != revision_ || order.size() != rows_.size()) return false;
    std::vector<bool> seen(rows_.size(), false);
    for (const std::size_t index : order) {
        // All indexes are checked before a row moves, so a refusal leaves the rows whole. For
        // three rows {2, 0, 1} passes, while {0, 0, 1} fails at the second 0; moving row 0 twice
        // would leave an entry without bytes.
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

}  // namespace vantro::engine
