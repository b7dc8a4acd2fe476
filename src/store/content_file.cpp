#include "store/content_file.h"

namespace vantro {

namespace {
constexpr std::string_view kEntryKey = "CF";
}  // namespace

std::vector<FileEntry> ReadContentRows(ProfileStore& store) {
    std::vector<FileEntry> rows;
    // Every read after the first continues from the previous match: one pass over the body.
    for (std::string path = store.GetString(kEntryKey, ""); !path.empty(); path = store.GetNext(kEntryKey)) {
        // The texts are kept as read, so a file saved again holds them byte for byte.
        std::string size = store.GetNext(kEntryKey);
        std::string date = store.GetNext(kEntryKey);
        rows.push_back(FileEntry::FromTexts(std::move(path), std::move(size), std::move(date)));
    }
    return rows;
}

bool LoadContent(FolderCatalogue& catalogue, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    if (!store.Load(path)) return false;
    catalogue.Assign(ReadContentRows(store));
    return true;
}

void WriteContentRows(const std::vector<FileEntry>& rows, ProfileStore& store) {
    RowDateTexts dates;
    for (const FileEntry& row : rows) {
        store.SetString(kEntryKey, row.RelativePath);
        store.SetString(kEntryKey, row.SizeText());
        store.SetString(kEntryKey, dates.Text(row));
    }
}

ContentSave SaveContent(const FolderCatalogue& catalogue, const std::string& path) {
    const std::vector<FileEntry> rows = catalogue.Rows();
    if (rows.empty()) return ContentSave::NothingToSave;
    ProfileStore store(ProfileMode::Wrapped);
    WriteContentRows(rows, store);
    return store.Save(path) ? ContentSave::Saved : ContentSave::NotWritten;
}

}  // namespace vantro
