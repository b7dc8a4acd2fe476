/*
 * Translates between Qt fonts and the stored font description, and applies such a description to a
 * whole widget tree. SetFontEverywhere builds one Qt font and leaves the character set and
 * pitch-and-family byte on each widget as properties. CurrentFont describes the widget's Qt font
 * and then lets those properties override the fields that Qt holds roughly or not at all.
 */
#include "window/dialogs/widget_font_target.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include <cmath>

#include "ui/font_mapping.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

constexpr const char* kCharSetProperty = "vantroFontCharSet";
constexpr const char* kPitchAndFamilyProperty = "vantroFontPitchAndFamily";

// Several hints share one family, so the way back is not exact: TypeWriter becomes Modern, and
// HintOf turns Modern into Monospace.
FontFamily FamilyOf(QFont::StyleHint hint) {
    switch (hint) {
        case QFont::Serif:
            return FontFamily::Roman;
        case QFont::SansSerif:
            return FontFamily::Swiss;
        case QFont::TypeWriter:
        case QFont::Monospace:
            return FontFamily::Modern;
        case QFont::Cursive:
            return FontFamily::Script;
        case QFont::Decorative:
        case QFont::Fantasy:
            return FontFamily::Decorative;
        default:
            return FontFamily::DontCare;
    }
}

QFont::StyleHint HintOf(FontFamily family) {
    switch (family) {
        case FontFamily::Roman:
            return QFont::Serif;
        case FontFamily::Swiss:
            return QFont::SansSerif;
        case FontFamily::Modern:
            return QFont::Monospace;
        case FontFamily::Script:
            return QFont::Cursive;
        case FontFamily::Decorative:
            return QFont::Decorative;
        case FontFamily::DontCare:
            break;
    }
    return QFont::AnyStyle;
}

// A font set in points reports a pixel size of -1 and is converted at 72 points to the inch: 10
// points at 96 dpi are 13.33, rounded to 13 pixels.
int PixelSizeOf(const QFont& font, const QWidget* widget) {
    if (font.pixelSize() > 0) return font.pixelSize();
    // Without a widget, the screen the application starts on measures the font.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = widget != nullptr   ? widget->logicalDpiY()
                       : screen != nullptr ? screen->logicalDotsPerInchY()
                                           : 96.0;
    return static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
}

}  // namespace

// CharSet keeps its initial value here, because a QFont has none to give; callers that know it
// fill it in.
FontDescription DescribeFont(const QFont& font, const QWidget* widget) {
    FontDescription description;
    description.FaceName = ToUtf8(font.family());
    description.Height = HeightFromPixelSize(PixelSizeOf(font, widget));
    PitchAndFamilyParts parts;
    parts.Pitch = font.fixedPitch() ? FontPitch::Fixed : FontPitch::Default;
    parts.Family = FamilyOf(font.styleHint());
    description.PitchAndFamily = JoinPitchAndFamily(parts);
    return description;
}

// An empty face name or a pixel size that is not positive leaves that part of the base font as it
// was. Pitch and style hint are replaced in either case.
QFont FontFromDescription(const FontDescription& description, QFont base) {
    if (!description.FaceName.empty()) base.setFamily(FromUtf8(description.FaceName));
    const int pixels = PixelSizeFromHeight(description.Height);
    if (pixels > 0) base.setPixelSize(pixels);
    const PitchAndFamilyParts parts = SplitPitchAndFamily(description.PitchAndFamily);
    base.setFixedPitch(parts.Pitch == FontPitch::Fixed);
    base.setStyleHint(HintOf(parts.Family));
    return base;
}

FontDescription SystemMessageFont() {
    return DescribeFont(QApplication::font(), nullptr);
}

FontDescription WidgetFontTarget::CurrentFont() const {
    // The QPointer turns null when the widget is destroyed, so a target may outlive its window.
    if (widget_ == nullptr) return FontSettings::DefaultDetachedFont();
    FontDescription description = DescribeFont(widget_->font(), widget_);
    // What the widget was last given stands for what Qt cannot say or says only roughly.
    const QVariant charSet = widget_->property(kCharSetProperty);
    // A property that was never set is invalid, and the value from DescribeFont then stands.
    if (charSet.isValid()) description.CharSet = static_cast<std::uint8_t>(charSet.toUInt());
    const QVariant pitchAndFamily = widget_->property(kPitchAndFamilyProperty);
    if (pitchAndFamily.isValid()) description.PitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily.toUInt());
    return description;
}

void WidgetFontTarget::SetFontEverywhere(const FontDescription& font) {
    if (widget_ == nullptr) return;
    // One font, based on the window's, goes to every widget, so a child's own weight or slant
    // gives way to the window's.
    const QFont qtFont = FontFromDescription(font, widget_->font());
    const auto setOn = [&](QWidget* widget) {
        // The properties go first: setFont sends the font change event at once, and a handler that
        // asks for the current font should already find the matching values.
        widget->setProperty(kCharSetProperty, static_cast<unsigned>(font.CharSet));
        widget->setProperty(kPitchAndFamilyProperty, static_cast<unsigned>(font.PitchAndFamily));
        widget->setFont(qtFont);
    };
    setOn(widget_);
    for (QWidget* child : widget_->findChildren<QWidget*>()) setOn(child);
    widget_->update();
}

}  // namespace vantro::window
