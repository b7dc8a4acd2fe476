/*
 * Reads the program folder's language list and answers which languages it offers, what code a
 * language has and which entry the dialog preselects. Each reader loads the list afresh, so
 * nothing is shared between calls. LanguageForCode combines ListLanguages with LanguageCode, while
 * DesktopLanguageCode works on locale strings alone and yields a code to look up.
 */
#include "ui/language_list.h"

#include "store/profile_store.h"

namespace vantro::ui {

std::vector<LanguageChoice> ListLanguages(const std::string& programFolder) {
    std::vector<LanguageChoice> languages;
    ProfileStore list(ProfileMode::Plain);
    if (!list.Load(programFolder + std::string(kLanguageListFileName))) return languages;
    // As FindLanguage reads them: each search goes on from the previous match.
    std::string name = list.GetString("LanguageName", "");
    std::string file = list.GetString("LanguageFile", "");
    while (!name.empty() && !file.empty()) {
        languages.push_back(LanguageChoice{std::move(name), programFolder + file});
        // The name must be sought before its file, because the searches advance through the list
        // together.
        name = list.GetNext("LanguageName");
        file = list.GetNext("LanguageFile");
    }
    return languages;
}

std::string LanguageCode(const std::string& programFolder, std::string_view languageFilePath) {
    if (languageFilePath.empty()) return {};
    ProfileStore list(ProfileMode::Plain);
    if (!list.Load(programFolder + std::string(kLanguageListFileName))) return {};
    const std::string body = list.Compose();
    // Read in order: a code belongs to the language whose entries it follows.
    bool wanted = false;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string_view line(body.data() + start, end - start);
        // Moved on before the checks below, so that continue cannot repeat the same line.
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        const std::size_t equals = line.find("=\"");
        if (equals == std::string_view::npos || !line.ends_with('"')) continue;
        const std::string_view key = line.substr(0, equals);
        // For LanguageCode="de" the line has 17 characters and equals is 12, so 2 characters from
        // 14 give "de".
        const std::string_view value = line.substr(equals + 2, line.size() - equals - 3);
        // Without this reset, a language that has no code would take the code of the next one.
        if (key == "LanguageName") wanted = false;
        if (key == "LanguageFile") wanted = programFolder + std::string(value) == languageFilePath;
        if (key == "LanguageCode" && wanted) return std::string(value);
    }
    return {};
}

std::string DesktopLanguageCode(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    locale = locale.substr(0, locale.find_first_of("_.@"));
    // Tested after the cut, so "C.UTF-8" counts as "C" too.
    if (locale == "C" || locale == "POSIX") return {};
    std::string code;
    for (const char letter : locale) {
        if (letter < 'A' || (letter > 'Z' && letter < 'a') || letter > 'z') return {};
        code += static_cast<char>(letter | 0x20);
    }
    return code;
}

std::optional<LanguageChoice> LanguageForCode(const std::string& programFolder, std::string_view code) {
    // A language without a code yields "", which an empty code would match.
    if (code.empty()) return std::nullopt;
    for (LanguageChoice& language : ListLanguages(programFolder)) {
        if (LanguageCode(programFolder, language.FilePath) == code) return std::move(language);
    }
    return std::nullopt;
}

LanguageDialogChoices LanguageDialogEntries(const std::string& programFolder, std::string_view currentLanguagePath) {
    LanguageDialogChoices choices;
    choices.Entries.push_back(LanguageChoice{std::string(kBuiltInLanguageName), std::string()});
    bool listedEnglish = false;
    for (LanguageChoice& language : ListLanguages(programFolder)) {
        listedEnglish = listedEnglish || language.Name == kBuiltInLanguageName;
        // The size before push_back is the index this entry is about to get.
        if (language.FilePath == currentLanguagePath) choices.Selected = choices.Entries.size();
        choices.Entries.push_back(std::move(language));
    }
    if (listedEnglish) {
        choices.Entries.erase(choices.Entries.begin());
        // Erasing the first entry shifts the rest: with French, English and German listed and
        // German current, Selected goes from 3 to 2.
        if (choices.Selected > 0) --choices.Selected;
    }
    return choices;
}

}  // namespace vantro::ui
