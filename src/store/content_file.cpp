/*
 * Moves a catalogue's rows to and from a content file, where a row is three successive entries
 * under one repeated key: path, size, date. Only their position tells the entries apart, so the
 * reading loop and WriteContentRows must keep the same order.
 */
#include "store/content_file.h"

#include <functional>

namespace vantro::store {

namespace {

constexpr std::string_view kEntryKey = "CF";

// Every read after the first continues from the previous match: one pass over the body.
void ForEachContentRow(ProfileStore& store, const std::function<void(const RowTexts&)>& visit) {
    // The size and date must be read before the next path, as each GetNext moves on by one entry.
    for (std::string path = store.GetString(kEntryKey, ""); !path.empty(); path = store.GetNext(kEntryKey)) {
        const std::string size = store.GetNext(kEntryKey);
        const std::string date = store.GetNext(kEntryKey);
        visit({path, size, date});
    }
}

}  // namespace

std::vector<FileEntry> ReadContentRows(ProfileStore& store) {
    std::vector<FileEntry> rows;
    ForEachContentRow(store, [&rows](const RowTexts& row) {
        rows.push_back(
            FileEntry::FromTexts(std::string(row.RelativePath), std::string(row.SizeText), std::string(row.DateText)));
    });
    return rows;
}

bool LoadContent(FolderCatalogue& catalogue, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    if (!store.Load(path)) return false;
    // The texts are kept as read, so a file saved again holds them byte for byte.
    FolderCatalogue loaded;
    ForEachContentRow(store, [&loaded](const RowTexts& row) {
        static_cast<void>(loaded.AppendRow(row.RelativePath, row.SizeText, row.DateText));
    });
    // The rows replace the catalogue's only here, after the whole file was read; a failed load has
    // returned before touching them.
    catalogue.TakeRowsOf(loaded);
    return true;
}

std::size_t WriteContentRows(const FolderCatalogue& catalogue, ProfileStore& store) {
    // Each SetString must add an entry although the key repeats; replacing would leave only the
    // last date.
    return catalogue.VisitTexts([&store](const RowTexts& row) {
        store.SetString(kEntryKey, row.RelativePath);
        store.SetString(kEntryKey, row.SizeText);
        store.SetString(kEntryKey, row.DateText);
    });
}

ContentSave SaveContent(const FolderCatalogue& catalogue, const std::string& path) {
    ProfileStore store(ProfileMode::Wrapped);
    // Returns before Save, so an empty catalogue leaves a file already at path as it is.
    if (WriteContentRows(catalogue, store) == 0) return ContentSave::NothingToSave;
    return store.Save(path) ? ContentSave::Saved : ContentSave::NotWritten;
}

}  // namespace vantro::store
