#include "ui/language_catalogue.h"

#include "fs/program_paths.h"
#include "store/profile_store.h"

namespace vantro::ui {

bool LanguageCatalogue::Load(const std::string& path) {
    texts_.clear();
    path_.clear();
    // A folder or a missing file leaves every text at its default.
    if (!FileExists(path)) return false;
    ProfileStore store(ProfileMode::Plain);
    if (!store.Load(path)) return false;
    for (const auto& [key, english] : AllEnglishTexts()) {
        std::string value = store.GetString(key, "");
        if (!value.empty()) texts_.emplace(std::string(key), std::move(value));
    }
    path_ = path;
    return true;
}

std::string LanguageCatalogue::Text(std::string_view key) const {
    const auto found = texts_.find(std::string(key));
    return found == texts_.end() ? std::string(EnglishDefault(key)) : found->second;
}

std::optional<LanguageChoice> FindLanguage(const std::string& programFolder, std::string_view name) {
    ProfileStore list(ProfileMode::Plain);
    if (!list.Load(programFolder + std::string(kLanguageListFileName))) return std::nullopt;
    const std::string wanted = name.empty() ? list.GetString("LanguageDefault", "") : std::string(name);
    // Names and files are read as pairs; each search goes on from the previous match, and every
    // file entry follows its name entry.
    std::string listedName = list.GetString("LanguageName", "");
    std::string listedFile = list.GetString("LanguageFile", "");
    while (!listedName.empty() && !listedFile.empty()) {
        if (listedName == wanted) return LanguageChoice{std::move(listedName), programFolder + listedFile};
        listedName = list.GetNext("LanguageName");
        listedFile = list.GetNext("LanguageFile");
    }
    return std::nullopt;
}

}  // namespace vantro::ui
