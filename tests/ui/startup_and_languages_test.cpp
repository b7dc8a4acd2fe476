/*
 * Checks decisions taken at program start: which menu commands go because their documents are
 * missing, which language the locale variables ask for, and what the language dialog offers. The
 * file tests build a temporary program folder, with a language list written by the fixture where
 * needed, and pass its path to the functions. DesktopLanguageCode works on its arguments alone,
 * and its result is the kind of code that LanguageForCode looks up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ui/language_list.h"
#include "ui/resource_numbers.h"
#include "ui/startup_plan.h"

namespace vantro::ui {
namespace {

using testing::TempFolder;

// The licence command depends on the licence file, while the read-me and the update check both go
// when the read-me file is missing.
TEST(StartupPlan, MissingDocumentsRemoveTheirCommands) {
    const TempFolder program;
    EXPECT_EQ(MenuCommandsToRemove(program.Path()),
              (std::vector<int>{ui::command::kLicense, ui::command::kReadMe, ui::command::kCheckForUpdate}));
    program.WriteFile("Vantro_License.txt", "licence");
    program.MakeFolder("Vantro_ReadMe.txt");  // a folder is no document
    EXPECT_EQ(MenuCommandsToRemove(program.Path()),
              (std::vector<int>{ui::command::kReadMe, ui::command::kCheckForUpdate}));
}

TEST(StartupPlan, AllDocumentsPresentRemoveNothing) {
    const TempFolder program;
    program.WriteFile("Vantro_License.txt", "licence");
    program.WriteFile("Vantro_ReadMe.txt", "changes");
    EXPECT_TRUE(MenuCommandsToRemove(program.Path()).empty());
}

class LanguageListTest : public ::testing::Test {
protected:
    TempFolder program_;
    // A test that does not call this runs without any language list, which is a case of its own
    // below.
    void WriteList(std::string_view body) const { program_.WriteFile("Vantro_Languages.ini", body); }
};

TEST_F(LanguageListTest, DialogOffersBuiltInEnglishThenTheListAndSelectsTheCurrent) {
    WriteList(
        "LanguageDefault=\"English\"\r\n"
        "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
        "LanguageName=\"Italiano\"\r\nLanguageFile=\"Vantro_Italian.ini\"\r\n");
    // The current language is given by the path of its file, and the selected index counts the
    // built-in English as entry 0.
    const LanguageDialogChoices choices = LanguageDialogEntries(program_.Path(), program_ / "Vantro_Italian.ini");
    ASSERT_EQ(choices.Entries.size(), 3u);
    EXPECT_EQ(choices.Entries[0].Name, "English");
    EXPECT_EQ(choices.Entries[0].FilePath, "");
    EXPECT_EQ(choices.Entries[1].Name, "Deutsch");
    EXPECT_EQ(choices.Entries[2].FilePath, program_ / "Vantro_Italian.ini");
    EXPECT_EQ(choices.Selected, 2u);
    EXPECT_EQ(LanguageDialogEntries(program_.Path(), "").Selected, 0u);
    // A current file that is not in the list selects entry 0, just as an empty path does.
    EXPECT_EQ(LanguageDialogEntries(program_.Path(), "/elsewhere/x.ini").Selected, 0u);
}

TEST(DesktopLanguage, TheMessagesLocaleGivesTheCode) {
    struct Case {
        std::string_view LcAll, LcMessages, Lang, Code;
    };
    // The first variable that is not empty decides, in the order of the fields. "C" in the first
    // therefore gives no code although the last names German. The code is the part before "_", "."
    // or "@" in lower case; "C", "POSIX" and text that is no language code give an empty one.
    for (const Case& c : {Case{"", "", "de_DE.UTF-8", "de"}, Case{"", "", "fr", "fr"},
                          Case{"", "it_IT.UTF-8", "de_DE.UTF-8", "it"}, Case{"es_ES@euro", "it_IT", "de_DE", "es"},
                          Case{"", "", "DE_at", "de"}, Case{"C", "", "de_DE.UTF-8", ""}, Case{"", "POSIX", "de_DE", ""},
                          Case{"", "", "C.UTF-8", ""}, Case{"", "", "", ""}, Case{"", "", "../x", ""}}) {
        EXPECT_EQ(DesktopLanguageCode(c.LcAll, c.LcMessages, c.Lang), c.Code)
            << c.LcAll << "|" << c.LcMessages << "|" << c.Lang;
    }
}

TEST_F(LanguageListTest, ACodeFindsTheListedLanguageWithIt) {
    WriteList(
        "LanguageDefault=\"English\"\r\n"
        "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\nLanguageCode=\"de\"\r\n"
        "LanguageName=\"Italiano\"\r\nLanguageFile=\"Vantro_Italian.ini\"\r\nLanguageCode=\"it\"\r\n");
    const std::optional<LanguageChoice> italian = LanguageForCode(program_.Path(), "it");
    ASSERT_TRUE(italian.has_value());
    EXPECT_EQ(italian->Name, "Italiano");
    EXPECT_EQ(italian->FilePath, program_ / "Vantro_Italian.ini");
    EXPECT_FALSE(LanguageForCode(program_.Path(), "ja").has_value());
    // An empty code, as "C" or "POSIX" produces, must not match a listed language.
    EXPECT_FALSE(LanguageForCode(program_.Path(), "").has_value());
}

// The built-in entry is left out once the list has an English of its own, which keeps its place in
// the list instead of moving to the front.
TEST_F(LanguageListTest, AListedEnglishReplacesTheBuiltInOne) {
    WriteList(
        "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
        "LanguageName=\"English\"\r\nLanguageFile=\"Vantro_English.ini\"\r\n");
    const LanguageDialogChoices choices = LanguageDialogEntries(program_.Path(), program_ / "Vantro_English.ini");
    ASSERT_EQ(choices.Entries.size(), 2u);
    EXPECT_EQ(choices.Entries[0].Name, "Deutsch");
    EXPECT_EQ(choices.Entries[1].Name, "English");
    EXPECT_EQ(choices.Selected, 1u);
}

TEST_F(LanguageListTest, UnreadableListOffersOnlyEnglishAndAnIncompletePairEndsTheList) {
    // No list has been written yet at this point, so the file is missing.
    const LanguageDialogChoices none = LanguageDialogEntries(program_.Path(), "");
    ASSERT_EQ(none.Entries.size(), 1u);
    EXPECT_EQ(none.Entries[0].Name, "English");

    WriteList(
        "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
        "LanguageName=\"Italiano\"\r\n");
    // The second name has no file line after it; the complete pair before it is kept.
    const std::vector<LanguageChoice> listed = ListLanguages(program_.Path());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Name, "Deutsch");
}

}  // namespace
}  // namespace vantro::ui
