#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/text_lookup.h"
#include "store/storage_location.h"
#include "ui/layer_names.h"

namespace vantro::ui {

// The interface texts of one language file, with the English default for every key the file lacks.
// The file is read once; lookups are then safe from any thread.
class LanguageCatalogue final : public TextLookup {
public:
    LanguageCatalogue() = default;

    // Loads a language file; false (and English texts throughout) when it is missing or unreadable.
    [[nodiscard]] bool Load(const std::string& path);
    [[nodiscard]] const std::string& Path() const { return path_; }

    [[nodiscard]] std::string Text(std::string_view key) const override;

private:
    std::string path_;
    std::unordered_map<std::string, std::string> texts_;
};

// One entry of the language list.
struct LanguageChoice {
    std::string Name;
    std::string FilePath;  // program folder + the listed file name
};

// Finds the language file for a name in the program folder's language list; an empty name means
// the list's LanguageDefault. Nothing when the list cannot be read or the name is not listed
// (names compare exactly, letter case included).
[[nodiscard]] std::optional<LanguageChoice> FindLanguage(const std::string& programFolder, std::string_view name);

}  // namespace vantro::ui
