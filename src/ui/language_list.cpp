#include "ui/language_list.h"

#include "store/profile_store.h"

namespace vantro {

std::vector<LanguageChoice> ListLanguages(const std::string& programFolder) {
    std::vector<LanguageChoice> languages;
    ProfileStore list(ProfileMode::Plain);
    if (!list.Load(programFolder + std::string(kLanguageListFileName))) return languages;
    // As FindLanguage reads them: each search goes on from the previous match.
    std::string name = list.GetString("LanguageName", "");
    std::string file = list.GetString("LanguageFile", "");
    while (!name.empty() && !file.empty()) {
        languages.push_back(LanguageChoice{std::move(name), programFolder + file});
        name = list.GetNext("LanguageName");
        file = list.GetNext("LanguageFile");
    }
    return languages;
}

LanguageDialogChoices LanguageDialogEntries(const std::string& programFolder, std::string_view currentLanguagePath) {
    LanguageDialogChoices choices;
    choices.Entries.push_back(LanguageChoice{std::string(kBuiltInLanguageName), std::string()});
    bool listedEnglish = false;
    for (LanguageChoice& language : ListLanguages(programFolder)) {
        listedEnglish = listedEnglish || language.Name == kBuiltInLanguageName;
        if (language.FilePath == currentLanguagePath) choices.Selected = choices.Entries.size();
        choices.Entries.push_back(std::move(language));
    }
    if (listedEnglish) {
        choices.Entries.erase(choices.Entries.begin());
        if (choices.Selected > 0) --choices.Selected;
    }
    return choices;
}

}  // namespace vantro
