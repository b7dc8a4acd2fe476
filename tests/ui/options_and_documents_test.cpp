/*
 * Checks the plain value logic behind the options dialog, the help and about texts, the update
 * address and the font mapping without opening a window. The option tests edit an
 * OptionsWorkingCopy over fixture settings and fonts: edits stay in the copy and its working font
 * until Commit writes them back. The remaining tests call free functions on literal input, often
 * from a table of cases, and the help lookup uses a temporary folder as the program folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/temp_folder.h"
#include "ui/about_texts.h"
#include "ui/font_mapping.h"
#include "ui/help_documents.h"
#include "ui/options_values.h"

namespace vantro::ui {
namespace {

using testing::TempFolder;

struct BufferCase {
    const char* Typed;
    int Stored;
};

// Parsing takes optional blanks, a sign and the digits that follow, then ignores the rest, so "12
// 34" gives 12. Anything that yields less than 1, including text without digits, becomes the
// default 20480. "- 5" has no digit directly after its sign and so counts as no number. A value
// too large for an int stops at INT_MAX rather than wrapping.
TEST(CopyBufferText, ReadsTheDecimalPrefixAndFallsBackBelowOne) {
    const BufferCase cases[] = {
        {"4096", 4096},
        {"4096abc", 4096},
        {"  +512", 512},
        {"0", 20480},
        {"-5", 20480},
        {"abc", 20480},
        {"", 20480},
        {"12 34", 12},
        {"- 5", 20480},
        {"99999999999999", INT_MAX},
        {"-99999999999999", 20480},
    };
    for (const BufferCase& item : cases) EXPECT_EQ(CopyBufferFromText(item.Typed), item.Stored) << item.Typed;
    EXPECT_EQ(CopyBufferText(20480), "20480");
}

class OptionsWorkingCopyTest : public ::testing::Test {
protected:
    // The main font has height -12; the tests below depend on it, since a chosen height of -20
    // differs from it and one of -12 does not.
    OptionsWorkingCopyTest() : main_(FontDescription{"Main Sans", 1, -12, 0x22}) {
        settings_.Name = "*.txt";
        settings_.CopyBuffer = 4096;
    }
    SyncSettings settings_;
    FontSettings main_;
    FontSettings working_;
};

TEST_F(OptionsWorkingCopyTest, CommitHandsBackOptionsAndFontDroppingChangesNothing) {
    {
        // This copy goes out of scope without Commit. The checks after the block show that neither
        // its destruction nor the font choice reached the settings or the main font.
        OptionsWorkingCopy dropped(settings_, main_, working_);
        dropped.Values().Name.clear();
        dropped.Values().Recycle = true;
        dropped.ChooseFont(FontDescription{"Other Serif", 0, -20, 0x11});
    }
    EXPECT_EQ(settings_.Name, "*.txt");
    EXPECT_FALSE(settings_.Recycle);
    EXPECT_EQ(main_.FaceName(), "Main Sans");

    // The new copy reuses the working font that the dropped copy already changed, so it also has
    // to start properly from a used one.
    OptionsWorkingCopy copy(settings_, main_, working_);
    EXPECT_EQ(copy.Values(), OptionsFrom(settings_));
    copy.Values().Name.clear();
    copy.Values().Recycle = true;
    copy.Values().CompareMethod = 2;
    copy.ChooseFont(FontDescription{"Other Serif", 0, -20, 0x11});
    copy.Commit(settings_, main_);
    EXPECT_EQ(settings_.Name, "");  // an empty filter becomes "*" only when a run starts
    EXPECT_TRUE(settings_.Recycle);
    EXPECT_EQ(settings_.CompareMethod, 2);
    // The copy buffer was not edited, so Commit must hand back the 4096 it was loaded with rather
    // than a default.
    EXPECT_EQ(settings_.CopyBuffer, 4096);
    EXPECT_EQ(main_.Definition(), (FontDescription{"Other Serif", 0, -20, 0x11}));
    // Choosing height -20 over the main font's -12 switched the use of the font height on.
    EXPECT_TRUE(main_.UseFontHeight());
}

// ChooseFont compares the new height with the main font's own height: -12 against -12 leaves the
// flag off although the face changes.
TEST_F(OptionsWorkingCopyTest, AFontOfTheSameHeightKeepsUseFontHeightOff) {
    OptionsWorkingCopy copy(settings_, main_, working_);
    copy.ChooseFont(FontDescription{"Other Serif", 0, -12, 0x11});
    EXPECT_FALSE(working_.UseFontHeight());
    EXPECT_EQ(working_.FaceName(), "Other Serif");
    EXPECT_EQ(working_.Height(), main_.OwnHeight());
}

TEST_F(OptionsWorkingCopyTest, ResetFontReturnsToTheSystemFaceWithHeightOff) {
    OptionsWorkingCopy copy(settings_, main_, working_);
    copy.ChooseFont(FontDescription{"Other Serif", 0, -20, 0x11});
    copy.ResetFont();
    EXPECT_FALSE(working_.UseFontHeight());
    EXPECT_EQ(working_.FaceName(), working_.SystemFont().FaceName);
}

struct HelpCase {
    const char* LanguageFile;
    const char* Part;
};

// The part lies between the last "_" and the first "." of the file name, with the folder cut off
// beforehand. For "Vantro_Pt_Brazil.ini" that is "Brazil", not "Pt_Brazil".
TEST(HelpFile, LanguagePartComesFromTheLanguageFileName) {
    const HelpCase cases[] = {
        {"/opt/vantro/Vantro_German.ini", "German"},
        {"/opt/vantro/Vantro_German.lng", "German"},
        {"/opt/my_dir/Vantro_Pt_Brazil.ini", "Brazil"},
        {"/opt/vantro/German.ini", ""},        // no "_" in the name
        {"/opt/my_dir/German.ini", ""},        // an "_" of the folder does not count
        {"/opt/vantro/Vantro_German", ""},     // no "."
        {"/opt/vantro/Vantro.de_DE.ini", ""},  // the "_" after the first "." does not count
        {"", ""},
    };
    for (const HelpCase& item : cases) EXPECT_EQ(HelpLanguagePart(item.LanguageFile), item.Part) << item.LanguageFile;
}

TEST(HelpFile, TranslatedHelpWhenPresentEnglishOtherwise) {
    const TempFolder program;
    const std::string english = program / "Vantro_English.html";
    // The English file does not exist in this folder either: the fallback path is returned without
    // a check that it is there.
    EXPECT_EQ(HelpFilePath(program.Path(), program / "Vantro_German.ini"), english);
    program.WriteFile("Vantro_German.html", "<html></html>");
    program.MakeFolder("Vantro_French.html");  // a folder is no help file
    EXPECT_EQ(HelpFilePath(program.Path(), program / "Vantro_German.ini"), program / "Vantro_German.html");
    EXPECT_EQ(HelpFilePath(program.Path(), program / "Vantro_French.ini"), english);
    EXPECT_EQ(HelpFilePath(program.Path(), ""), english);
    // A translated guide lies in the folder by now, but "German.ini" has no "_" and therefore no
    // language part to look for.
    EXPECT_EQ(HelpFilePath(program.Path(), program / "German.ini"), english);
}

TEST(UpdatePage, AsksInEnglishForThisVersion) {
    EXPECT_EQ(UpdateAddress("https://www.example.org"),
              "https://www.example.org/pages/c_vantro.php?lang=ENG&progvers=2.000");
    EXPECT_FALSE(MakerWebAddress().empty());
    EXPECT_NE(MakerWebAddress().back(), '/');
}

TEST(AboutTexts, AddressesLinkAndTranslatorRowsKeepTheirOrder) {
    const AboutTexts texts = MakeAboutTexts("https://www.example.org");
    EXPECT_EQ(texts.Version, "Version 2.000 (11.01.2019)");
    EXPECT_EQ(texts.Web.Link, "https://www.example.org");
    EXPECT_EQ(texts.Contact.Link, "mailto:" + texts.Contact.Text);
    // This has to stop the test on failure, because front, back and the index 5 below would be
    // undefined on a shorter list.
    ASSERT_EQ(texts.Translators.size(), 11U);
    EXPECT_EQ(texts.Translators.front().Label, "Chinese by:");
    EXPECT_EQ(texts.Translators.back().Label, "Polish by:");
    int fields = 0;
    for (const TranslatorRow& row : texts.Translators) {
        for (const AboutField& field : row.Fields) {
            ++fields;
            // A field either names a translator with a link, or stays empty without one.
            EXPECT_EQ(field.Text.empty(), field.Link.empty()) << field.Id;
        }
    }
    EXPECT_EQ(fields, 13);
    const TranslatorRow& french = texts.Translators[5];
    ASSERT_EQ(french.Fields.size(), 2U);
    EXPECT_EQ(french.Fields[0].Id, 1041);
    EXPECT_EQ(french.Fields[1].Id, 1092);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(french.Fields[0].Link.rfind("mailto:", 0), 0U);
    EXPECT_TRUE(texts.Translators[0].Fields[0].Link.empty());  // no Chinese translation ships
}

// The factor is dpi / 96 and the result is cut to a whole number: 107 * 120 / 96 is 133.75 and
// gives 133. At 96 dpi or below the size stays as it is.
TEST(AboutTexts, PictureGrowsOnlyAbove96Dpi) {
    EXPECT_EQ(ScaledForScreen(107, 96), 107);
    EXPECT_EQ(ScaledForScreen(107, 72), 107);
    EXPECT_EQ(ScaledForScreen(107, 120), 133);
    EXPECT_EQ(ScaledForScreen(61, 192), 122);
}

TEST(FontMapping, PitchAndFamilyRoundTripsAndHeightsBecomePixels) {
    // The counter is wider than a byte on purpose; a std::uint8_t would wrap from 255 to 0 and the
    // loop would not end.
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const PitchAndFamilyParts parts = SplitPitchAndFamily(byte);
        // The low two bits hold the pitch and the high four the family. Only bytes with pitch up
        // to 2, family up to 5 and bits 2 and 3 clear can survive splitting and joining; the
        // others lose something.
        if ((byte & 0x03U) <= 2 && (byte >> 4U) <= 5 && (byte & 0x0CU) == 0) {
            EXPECT_EQ(JoinPitchAndFamily(parts), byte) << value;
        }
    }
    EXPECT_EQ(SplitPitchAndFamily(0x31), (PitchAndFamilyParts{FontPitch::Fixed, FontFamily::Modern}));
    // Pitch 3 and family 15 are both out of range, so both parts fall back to their defaults.
    EXPECT_EQ(SplitPitchAndFamily(0xF3), (PitchAndFamilyParts{}));
    EXPECT_EQ(PixelSizeFromHeight(-13), 13);
    EXPECT_EQ(PixelSizeFromHeight(16), 16);
    EXPECT_EQ(PixelSizeFromHeight(0), 0);
    // The negation of INT32_MIN does not fit in 32 bits; the result is the limit of 500 instead of
    // an overflow.
    EXPECT_EQ(PixelSizeFromHeight(INT32_MIN), 500);
    EXPECT_EQ(HeightFromPixelSize(13), -13);
    EXPECT_EQ(HeightFromPixelSize(-1), 0);
}

}  // namespace
}  // namespace vantro::ui
