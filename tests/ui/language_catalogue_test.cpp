/*
 * Checks how a language is found and loaded. A list file in the program folder names each
 * language, its file and optionally its code; FindLanguage and LanguageCode read that list, and
 * LanguageCatalogue loads the file with the texts. Lookups that fail return an empty result, and
 * texts that are missing or do not fit their arguments give way to the English ones.
 */
#include "ui/language_catalogue.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "ui/language_list.h"

namespace vantro::ui {
namespace {

using testing::TempFolder;

// GoogleTest builds a new fixture for each test, so every test starts with its own program folder
// and without a language list until it calls WriteList.
class LanguageCatalogueTest : public ::testing::Test {
protected:
    TempFolder program_;

    void WriteList(std::string_view body) const { program_.WriteFile("Vantro_Languages.ini", body); }
};

TEST_F(LanguageCatalogueTest, FindsTheListedFileByExactNameOrTheDefault) {
    // The name is split after \xA7 because the following "a" is a hex digit and would be read as
    // part of the escape.
    WriteList(
        "LanguageDefault=\"Deutsch\"\r\n"
        "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\n"
        "LanguageName=\"Fran\xC3\xA7"
        "ais\"\r\nLanguageFile=\"Vantro_French.ini\"\r\n");
    // An empty name asks for the language given by LanguageDefault.
    const auto byDefault = FindLanguage(program_.Path(), "");
    ASSERT_TRUE(byDefault.has_value());
    EXPECT_EQ(byDefault->FilePath, program_ / "Vantro_German.ini");
    const auto french = FindLanguage(program_.Path(),
                                     "Fran\xC3\xA7"
                                     "ais");
    ASSERT_TRUE(french.has_value());
    EXPECT_EQ(french->FilePath, program_ / "Vantro_French.ini");
    // Names are compared with letter case, so "deutsch" does not find "Deutsch".
    EXPECT_FALSE(FindLanguage(program_.Path(), "deutsch").has_value());
    EXPECT_FALSE(FindLanguage(program_.Path(), "Klingon").has_value());
}

// A code belongs to the language whose entries it follows; a language without one has none, even
// when a later language has a code.
TEST_F(LanguageCatalogueTest, LanguageCodeFollowsItsOwnLanguageOnly) {
    WriteList(
        "LanguageDefault=\"English\"\r\n"
        "LanguageName=\"Deutsch\"\r\nLanguageFile=\"Vantro_German.ini\"\r\nLanguageCode=\"de\"\r\n"
        "LanguageName=\"Klingon\"\r\nLanguageFile=\"Vantro_Klingon.ini\"\r\n"
        "LanguageName=\"Italiano\"\r\nLanguageFile=\"Vantro_Italian.ini\"\r\nLanguageCode=\"it\"\r\n");
    EXPECT_EQ(LanguageCode(program_.Path(), program_ / "Vantro_German.ini"), "de");
    EXPECT_EQ(LanguageCode(program_.Path(), program_ / "Vantro_Klingon.ini"), "");
    EXPECT_EQ(LanguageCode(program_.Path(), program_ / "Vantro_Italian.ini"), "it");
    EXPECT_EQ(LanguageCode(program_.Path(), program_ / "Vantro_Unlisted.ini"), "");
    EXPECT_EQ(LanguageCode(program_.Path(), ""), "");
    // The language dialog still lists every language, codes or not.
    EXPECT_EQ(LanguageDialogEntries(program_.Path(), "").Entries.size(), 4u);
}

TEST_F(LanguageCatalogueTest, MissingListOrIncompletePairFindsNothing) {
    EXPECT_FALSE(FindLanguage(program_.Path(), "").has_value());
    // A name without a LanguageFile line is not a complete entry and cannot be found.
    WriteList("LanguageName=\"Deutsch\"\r\n");
    EXPECT_FALSE(FindLanguage(program_.Path(), "Deutsch").has_value());
}

TEST_F(LanguageCatalogueTest, AFileWithOneKeyChangesOnlyThatText) {
    const std::string path = program_.WriteFile("Vantro_German.ini", "FrmMain.m_BTNAnalyze=\"Analysieren\"\r\n");
    LanguageCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(path));
    EXPECT_EQ(catalogue.Text("FrmMain.m_BTNAnalyze"), "Analysieren");
    EXPECT_EQ(catalogue.Text("FrmMain.m_BTNExecute"), "Execute");
}

TEST_F(LanguageCatalogueTest, HostileFileIsHarmlessThroughFormatText) {
    // The first text asks for more values than the single one passed, and the second asks for a
    // string where a number is given.
    const std::string path =
        program_.WriteFile("Evil.ini", "FrmMain.m_acMAnalyzeDone=\"%s%s%s%n\"\r\nFrmMain.m_acMRptTotal=\"%s\"\r\n");
    LanguageCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(path));
    // Loading accepts such texts; the mismatch is settled when formatting. FormatText then uses
    // the English text with the same argument, so the value still reaches the user.
    EXPECT_EQ(FormatText(catalogue, "FrmMain.m_acMAnalyzeDone", std::string("00:00:01")), "Analyze done. (00:00:01)");
    EXPECT_EQ(FormatText(catalogue, "FrmMain.m_acMRptTotal", 4), "Total amount of file operations pending: 4");
}

TEST_F(LanguageCatalogueTest, MissingFileOrFolderKeepsEnglish) {
    LanguageCatalogue catalogue;
    EXPECT_FALSE(catalogue.Load(program_ / "missing.ini"));
    // A folder with the name of a language file is refused like a missing file.
    EXPECT_FALSE(catalogue.Load(program_.MakeFolder("folder.ini")));
    EXPECT_EQ(catalogue.Text("FrmMain.m_BTNStop"), "Stop");
    // The path stays empty after a failed load, so the catalogue does not claim a file it has not
    // read.
    EXPECT_EQ(catalogue.Path(), "");
}

}  // namespace
}  // namespace vantro::ui
