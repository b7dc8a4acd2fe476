/*
 * Checks how a font definition is put together from a window's own font and the system font, and
 * how it is applied to windows. Flags decide which source counts, and Rebuild works the definition
 * out again after a flag has changed. A fake window records the font it was given and how often,
 * which shows where an Apply went.
 */
#include "store/font_settings.h"

#include <gtest/gtest.h>

#include "store/store_test_helpers.h"

namespace vantro::store {
namespace {

using testing::FakeFontWindow;

// The two fonts differ in each field, so an expected value tells which font it came from. The
// third field is the height.
const FontDescription kSystem{"Noto Sans", 0, -13, 34};
const FontDescription kTemplate{"MS Sans Serif", 1, -11, 2};

class FontSettingsTest : public ::testing::Test {
protected:
    // Declared before fonts_ because members are built in declaration order and fonts_ is given
    // this window in its constructor.
    FakeFontWindow window_{kTemplate};
    FontSettings fonts_{window_, [] { return kSystem; }};
};

TEST_F(FontSettingsTest, DefinitionTakesTheSystemFacesButKeepsTheOwnHeight) {
    EXPECT_FALSE(fonts_.UseBuildInFont());
    EXPECT_TRUE(fonts_.UseFontSettings());
    EXPECT_FALSE(fonts_.UseFontHeight());
    // Everything comes from the system font except the height, where the window's own -11 stands
    // instead of -13.
    EXPECT_EQ(fonts_.Definition(), (FontDescription{"Noto Sans", 0, -11, 34}));
    EXPECT_EQ(fonts_.OwnFont(), kTemplate);
    EXPECT_EQ(fonts_.SystemFont(), kSystem);

    fonts_.SetUseFontHeight(true);
    fonts_.Rebuild();
    EXPECT_EQ(fonts_.Height(), -13);

    // The height flag is still on here, yet the whole template is expected, height -11 included:
    // the built-in font overrides both.
    fonts_.SetUseBuildInFont(true);
    fonts_.Rebuild();
    EXPECT_EQ(fonts_.Definition(), kTemplate);
}

// With the flag off, SetHeight has no effect and TakeFont takes the other fields but keeps -11.
// With it on, both change the height at once, without a Rebuild.
TEST_F(FontSettingsTest, HeightChangesOnlyWithUseFontHeight) {
    fonts_.SetHeight(-20);
    EXPECT_EQ(fonts_.Height(), -11);
    fonts_.TakeFont(FontDescription{"Mono", 0, -30, 49});
    EXPECT_EQ(fonts_.Definition(), (FontDescription{"Mono", 0, -11, 49}));

    fonts_.SetUseFontHeight(true);
    fonts_.SetHeight(-20);
    EXPECT_EQ(fonts_.Height(), -20);
    fonts_.TakeFont(FontDescription{"Mono", 0, -30, 49});
    EXPECT_EQ(fonts_.Height(), -30);
}

TEST_F(FontSettingsTest, ApplyReplacesFacesAndOptionallyTheHeightOfTheWindowsFont) {
    FakeFontWindow dialog(FontDescription{"Dialog", 1, -9, 0});
    fonts_.Apply(dialog, HeightSwitch::KeepHeight, FontDescription{"Serif", 0, -40, 18});
    EXPECT_EQ(dialog.CurrentFont(), (FontDescription{"Serif", 0, -9, 18}));
    // The applied font is the merged result with height -9, not the font passed in with -40.
    EXPECT_EQ(fonts_.AppliedFont(), dialog.CurrentFont());

    fonts_.Apply(HeightSwitch::ReplaceHeight);
    EXPECT_EQ(window_.CurrentFont(), fonts_.Definition());
    // A count of 1 shows that the earlier Apply to the dialog did not reach the window given in
    // the constructor.
    EXPECT_EQ(window_.SetCount(), 1);
}

TEST_F(FontSettingsTest, CopyToTakesFlagsAndFontsButNotTheOwner) {
    fonts_.SetUseFontHeight(true);
    fonts_.SetFaceName("Copied");
    FakeFontWindow other(FontDescription{"Other", 0, -5, 0});
    FontSettings copy(other, [] { return FontDescription{"Elsewhere", 0, -1, 0}; });
    fonts_.CopyTo(copy);
    EXPECT_TRUE(copy.UseFontHeight());
    EXPECT_EQ(copy.FaceName(), "Copied");
    // The own font travels with the copy, so it is the template and not the "Other" font of the
    // new window.
    EXPECT_EQ(copy.OwnFont(), kTemplate);
    copy.Apply(HeightSwitch::KeepHeight);
    EXPECT_EQ(other.CurrentFont().FaceName, "Copied") << "the copy still applies to its own window";
    EXPECT_EQ(window_.SetCount(), 0);
}

TEST(DetachedFontSettings, WorkWithoutAWindow) {
    FontSettings fonts;
    fonts.SetFaceName("Chosen");
    fonts.Apply(HeightSwitch::ReplaceHeight);
    EXPECT_EQ(fonts.OwnerFont().FaceName, "Chosen");
    fonts.Rebuild();
    EXPECT_EQ(fonts.OwnFont().FaceName, "Chosen") << "the stand-in keeps the applied font like a window would";
}

}  // namespace
}  // namespace vantro::store
