#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/language_catalogue.h"

namespace vantro::ui {

// Every language of the program folder's language list, in document order: pairs of LanguageName
// and LanguageFile, ending at the first pair with an empty or missing part. FilePath is program
// folder + the listed file name. Empty when the list cannot be read.
[[nodiscard]] std::vector<LanguageChoice> ListLanguages(const std::string& programFolder);

// The entries of the Language dialog's combo box 1096 and the one to preselect.
struct LanguageDialogChoices {
    // The built-in "English" (empty FilePath) first, then the listed languages; the built-in entry
    // is left out when the list has a language named exactly "English".
    std::vector<LanguageChoice> Entries;
    // The entry whose FilePath equals the current language file path; 0 when none does.
    std::size_t Selected = 0;
};

inline constexpr std::string_view kBuiltInLanguageName = "English";

// The language code (such as "de") that the language list gives the language of this file: the
// LanguageCode entry after its LanguageFile and before the next LanguageName. "" for English, for a
// file the list does not name, and for a language without a code. The window loads Qt's own
// translations for it, so that Qt's dialogs speak the same language.
[[nodiscard]] std::string LanguageCode(const std::string& programFolder, std::string_view languageFilePath);

// The language of the desktop's locale, as the C library picks the messages' one: LC_ALL, else
// LC_MESSAGES, else LANG, the first that is set; its part before "_", "." or "@" in lower case
// ("de_AT.UTF-8" gives "de"). "" for none, and for the C and POSIX locales.
[[nodiscard]] std::string DesktopLanguageCode(std::string_view lcAll, std::string_view lcMessages,
                                              std::string_view lang);

// The first listed language whose LanguageCode is code; none for "" or a code the list does not give.
[[nodiscard]] std::optional<LanguageChoice> LanguageForCode(const std::string& programFolder, std::string_view code);

[[nodiscard]] LanguageDialogChoices LanguageDialogEntries(const std::string& programFolder,
                                                          std::string_view currentLanguagePath);

}  // namespace vantro::ui
