/*
 * Pins the shipped English texts by key, checks that FormatText uses a translation only when its
 * conversions fit, and checks the two functions that reduce a text to its conversions and compare
 * two texts by them. The texts are compared exactly, so a corrected spelling in a default fails
 * here too.
 */
#include "engine/text_lookup.h"

#include <gtest/gtest.h>

#include "support/text_overrides.h"

namespace vantro::engine {
namespace {

using testing::TextOverrides;

TEST(EnglishTexts, PlatformWordingAndOddSpellingsAsShipped) {
    EXPECT_EQ(EnglishDefault("FrmMain.m_CBBEndAction0"), "Shut down computer");
    EXPECT_EQ(EnglishDefault("FrmOptions.m_CHKCopyNoWindows"), "Do not use system copy method");
    EXPECT_EQ(EnglishDefault("FrmMain.m_acMSynchronizationFailed"),
              "Synchronisierung failed!! Not copied: %i, not deleted: %i (%s)");
    EXPECT_EQ(EnglishDefault("FrmOptions.m_LBLCompareMethod"), "Vergleichmethode");
    EXPECT_EQ(EnglishDefault("FrmMain.MenOpen"), "Open\tCtrl+O");
    EXPECT_EQ(EnglishDefault("FrmMain.m_acMOpenFileDlg"), "Vantro task(*.vtrt)|*.vtrt||");
    EXPECT_EQ(EnglishDefault("No.such.key"), "");
}

TEST(FormatText, HostileTranslationsFallBackToTheEnglishDefault) {
    const char* key = "FrmMain.m_acMSynchronizationFailed";
    // The default takes %i, %i, %s in that order. Even the lone %i, which reads fewer arguments
    // than are given, is turned down for the default.
    const std::string hostile[] = {"%s%s%s%n", "%s %s %s %s", "%n", "%i"};
    for (const std::string& text : hostile) {
        const TextOverrides texts{{key, text}};
        EXPECT_EQ(FormatText(texts, key, 2, 3, std::string("00:00:05")),
                  "Synchronisierung failed!! Not copied: 2, not deleted: 3 (00:00:05)")
            << text;
    }
    const TextOverrides good{{key, "Fehler: %i / %i (%s)"}};
    EXPECT_EQ(FormatText(good, key, 2, 3, std::string("00:00:05")), "Fehler: 2 / 3 (00:00:05)");
}

TEST(PlaceholderSignature, ConversionsInOrderWithLiteralPercentIgnored) {
    struct Case {
        const char* Text;
        const char* Signature;
    };
    // Flags and width stay in the signature, so %-5d does not equal %d. A lone % at the end gives
    // %?, which keeps it apart from a text without conversions.
    const Case cases[] = {{"%s: %i %s", "%s%i%s"}, {"100%% done", ""},       {"%-5d|%s", "%-5d%s"},
                          {"trailing %", "%?"},    {"%s%s%s%n", "%s%s%s%n"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(PlaceholderSignature(c.Text), c.Signature) << c.Text;
    EXPECT_TRUE(PlaceholdersMatch("Fertig. (%s)", "Analyze done. (%s)"));
    EXPECT_FALSE(PlaceholdersMatch("%i Dateien", "%s files"));
}

}  // namespace
}  // namespace vantro::engine
