/*
 * Checks the shipped language files twice: as raw bytes with a strict reader of its own, and
 * through the classes the program loads them with. ReadEntries reports format errors as test
 * failures and returns the entries in file order; the parameterized tests compare these with the
 * built-in English texts, once per language file. The last test covers the language list, which
 * ties names, files and codes together.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_lookup.h"
#include "support/temp_folder.h"
#include "ui/file_filters.h"
#include "ui/interface_text_targets.h"
#include "ui/language_catalogue.h"
#include "ui/language_list.h"

namespace vantro::ui {
namespace {

using testing::ReadWholeFile;

const std::string kDataFolder = std::string(VANTRO_SOURCE_DIR) + "/data/";

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text) {
    // Each round takes one whole character; the index moves on by its length at the end.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length. 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could
        // only start overlong forms, and bytes above 0xF4 lie beyond Unicode, so these give 0.
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        // The second condition catches a character cut off by the end of the text and keeps the
        // inner loop within bounds.
        if (length == 0 || i + length > text.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
        // 0x07 for four. The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
        std::uint32_t value = length == 1 ? lead : lead & (0xFFu >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Overlong two-byte forms need no test here, since the lead byte ranges already exclude
        // them.
        if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The key="value" lines of a plain document; fails the test on any other line.
std::vector<std::pair<std::string, std::string>> ReadEntries(const std::string& path) {
    // The entries stay in a vector, not a map, so that callers still see keys that occur twice.
    const std::string text = ReadWholeFile(path);
    EXPECT_FALSE(text.empty()) << path;
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF")) << path << " starts with a byte-order mark";
    EXPECT_TRUE(IsUtf8(text)) << path;
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << path << ": last line has no CR LF";
            break;
        }
        const std::string_view line(text.data() + start, end - start);
        const std::size_t equals = line.find("=\"");
        // The order matters: back() is reached only when the line contains =" and so is not empty.
        // The size test rejects a line such as k=" whose only quote would otherwise count as both
        // the opening and the closing one.
        if (equals == std::string_view::npos || line.back() != '"' || line.size() < equals + 3) {
            ADD_FAILURE() << path << ": not a key=\"value\" line: " << line;
        } else {
            // For k="ab" the size is 6 and equals is 1, so the value starts at 3 and is 6 - 1 - 3
            // = 2 characters long.
            const std::string_view value = line.substr(equals + 2, line.size() - equals - 3);
            // A quote inside would end the value early; a bare LF would be part of it.
            EXPECT_EQ(value.find('"'), std::string_view::npos) << path << ": " << line;
            EXPECT_EQ(value.find_first_of("\r\n"), std::string_view::npos) << path << ": " << line;
            entries.emplace_back(std::string(line.substr(0, equals)), std::string(value));
        }
        start = end + 2;
    }
    return entries;
}

// The result includes the tab and is empty without one, so a shortcut missing on one side shows up
// as a difference. It is a view into the argument, which must outlive it.
std::string_view AfterTab(std::string_view text) {
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : text.substr(tab);
}

class ShippedTranslationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedTranslationTest, EveryKeyOnceTranslatedAndPlaceholderSafe) {
    const std::string path = kDataFolder + GetParam();
    std::map<std::string, std::string> values;
    // This direction finds unknown and repeated keys; the loop after it goes through the English
    // texts and finds missing ones.
    for (auto& [key, value] : ReadEntries(path)) {
        EXPECT_FALSE(EnglishDefault(key).empty()) << "unknown key " << key;
        EXPECT_TRUE(values.emplace(key, value).second) << "key twice: " << key;
    }
    for (const auto& [key, english] : AllEnglishTexts()) {
        const auto found = values.find(std::string(key));
        if (found == values.end()) {
            ADD_FAILURE() << GetParam() << " lacks " << key;
            continue;
        }
        const std::string& value = found->second;
        EXPECT_FALSE(value.empty()) << key;
        // The values serve as format strings, so their placeholders have to agree with the English
        // ones.
        EXPECT_TRUE(PlaceholdersMatch(value, english)) << key << ": " << value;
        // Menu texts keep the tab and the key name the accelerator shows.
        EXPECT_EQ(AfterTab(value), AfterTab(english)) << key << ": " << value;
        EXPECT_EQ(value.find('&'), std::string::npos) << key << " would get a mnemonic";
    }
}

TEST_P(ShippedTranslationTest, LoadsAsTheProgramReadsIt) {
    const std::string path = kDataFolder + GetParam();
    LanguageCatalogue catalogue;
    // Without a loaded catalogue the comparisons below would say nothing, so the test stops here.
    ASSERT_TRUE(catalogue.Load(path));
    std::size_t translated = 0;
    for (const auto& [key, value] : ReadEntries(path)) {
        EXPECT_EQ(catalogue.Text(key), value) << key;
        if (value != EnglishDefault(key)) ++translated;
    }
    // A real translation, not a copy of the English texts.
    EXPECT_GT(translated, AllEnglishTexts().size() * 3 / 4);
    // The file dialogs take the translated descriptions, since the patterns were kept.
    for (const std::string_view key :
         {"FrmMain.m_acMOpenFileDlg", "FrmMain.m_acMSaveFileDlg", "FrmMain.m_acMContentFileDlg"}) {
        // Equal counts show that no filter was lost in translation, and the check after it that
        // the descriptions did change.
        EXPECT_EQ(ParseFileFilters(catalogue.Text(key)).size(), ParseFileFilters(EnglishDefault(key)).size()) << key;
        EXPECT_NE(FileDialogNameFilters(catalogue, key), FileDialogNameFilters(EnglishTexts(), key)) << key;
    }
    EXPECT_EQ(FormatText(catalogue, "FrmMain.m_acMSynchronizationFailed", 1, 2, std::string("00:00:03"))
                  .find("Synchronisierung failed"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTranslationTest,
                         ::testing::Values("Vantro_German.ini", "Vantro_French.ini", "Vantro_Spanish.ini",
                                           "Vantro_Italian.ini"),
                         [](const ::testing::TestParamInfo<const char*>& instance) {
                             // The name drops the 7 characters of "Vantro_" and the 4 of ".ini":
                             // "Vantro_German.ini" has 17, which leaves 6, "German". GoogleTest
                             // accepts only letters, digits and underscores in such names.
                             std::string name = instance.param;
                             return name.substr(7, name.size() - 11);
                         });

TEST(ShippedLanguageList, ListsTheFourTranslationsWithEnglishAsDefault) {
    const std::vector<LanguageChoice> languages = ListLanguages(kDataFolder);
    ASSERT_EQ(languages.size(), 4u);
    for (const LanguageChoice& language : languages) {
        LanguageCatalogue catalogue;
        EXPECT_TRUE(catalogue.Load(language.FilePath)) << language.Name;
    }
    EXPECT_EQ(languages[0].FilePath, kDataFolder + "Vantro_German.ini");
    const auto german = FindLanguage(kDataFolder, "Deutsch");
    ASSERT_TRUE(german.has_value());
    EXPECT_EQ(german->FilePath, kDataFolder + "Vantro_German.ini");
    // The default is the built-in English, which has no file: the lookup finds none and English stays.
    EXPECT_FALSE(FindLanguage(kDataFolder, "").has_value());
    // Keys repeat in this file, once per language, so only their spelling is checked and not their
    // uniqueness.
    for (const auto& [key, value] : ReadEntries(kDataFolder + "Vantro_Languages.ini"))
        EXPECT_TRUE(key == "LanguageDefault" || key == "LanguageName" || key == "LanguageFile" || key == "LanguageCode")
            << key;
    // Each shipped language names the code of Qt's own translations for it.
    const std::vector<std::pair<std::string, std::string>> codes{{"Vantro_German.ini", "de"},
                                                                 {"Vantro_French.ini", "fr"},
                                                                 {"Vantro_Spanish.ini", "es"},
                                                                 {"Vantro_Italian.ini", "it"}};
    for (const auto& [file, code] : codes) EXPECT_EQ(LanguageCode(kDataFolder, kDataFolder + file), code) << file;
    EXPECT_EQ(LanguageCode(kDataFolder, ""), "");
    const LanguageDialogChoices dialog = LanguageDialogEntries(kDataFolder, "");
    // The four listed languages and the built-in English, which comes first, make five entries.
    ASSERT_EQ(dialog.Entries.size(), 5u);
    EXPECT_EQ(dialog.Entries[0].Name, "English");
    EXPECT_EQ(dialog.Selected, 0u);
}

}  // namespace
}  // namespace vantro::ui
