#pragma once

#include <string>
#include <vector>

#include "engine/folder_catalogue.h"
#include "store/layer_names.h"
#include "store/profile_store.h"

namespace vantro::store {

// Replaces the catalogue's rows by the rows of a content file, unmarked and in file order. A file
// that cannot be loaded changes nothing and returns false. Reading stops at the first empty
// relative path; a last row short of entries gets empty texts.
bool LoadContent(FolderCatalogue& catalogue, const std::string& path);
// The rows stored in a loaded store, as LoadContent takes them.
[[nodiscard]] std::vector<FileEntry> ReadContentRows(ProfileStore& store);

enum class ContentSave { NothingToSave, Saved, NotWritten };
// Stores the rows' three texts (not the marks). An empty catalogue writes nothing; the window shows
// no dialog for it either. The previous file stays intact if the write fails.
ContentSave SaveContent(const FolderCatalogue& catalogue, const std::string& path);
// Appends every row's three texts to store; returns the number of rows.
std::size_t WriteContentRows(const FolderCatalogue& catalogue, ProfileStore& store);

}  // namespace vantro::store
