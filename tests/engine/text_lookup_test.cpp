#include "engine/text_lookup.h"

#include <gtest/gtest.h>

#include <map>

namespace vantro {
namespace {

class FixedTexts final : public TextLookup {
public:
    explicit FixedTexts(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {}
    std::string Text(std::string_view key) const override {
        const auto found = texts_.find(std::string(key));
        return found == texts_.end() ? std::string(EnglishDefault(key)) : found->second;
    }

private:
    std::map<std::string, std::string> texts_;
};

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
    const std::string hostile[] = {"%s%s%s%n", "%s %s %s %s", "%n", "%i"};
    for (const std::string& text : hostile) {
        const FixedTexts texts(std::map<std::string, std::string>{{key, text}});
        EXPECT_EQ(FormatText(texts, key, 2, 3, std::string("00:00:05")),
                  "Synchronisierung failed!! Not copied: 2, not deleted: 3 (00:00:05)")
            << text;
    }
    const FixedTexts good(std::map<std::string, std::string>{{key, "Fehler: %i / %i (%s)"}});
    EXPECT_EQ(FormatText(good, key, 2, 3, std::string("00:00:05")), "Fehler: 2 / 3 (00:00:05)");
}

TEST(PlaceholderSignature, ConversionsInOrderWithLiteralPercentIgnored) {
    struct Case {
        const char* Text;
        const char* Signature;
    };
    const Case cases[] = {{"%s: %i %s", "%s%i%s"}, {"100%% done", ""},       {"%-5d|%s", "%-5d%s"},
                          {"trailing %", "%?"},    {"%s%s%s%n", "%s%s%s%n"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(PlaceholderSignature(c.Text), c.Signature) << c.Text;
    EXPECT_TRUE(PlaceholdersMatch("Fertig. (%s)", "Analyze done. (%s)"));
    EXPECT_FALSE(PlaceholdersMatch("%i Dateien", "%s files"));
}

}  // namespace
}  // namespace vantro
