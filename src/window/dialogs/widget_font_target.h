#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "store/font_settings.h"
#include "window/layer_names.h"

namespace vantro::window {

// A window as the interface font sees it: its font read as the four stored fields, and a font set
// on the window and on every child at every depth. Qt fonts have no character set, so the stored one
// travels with the widget as a property and is written back unchanged.
class WidgetFontTarget final : public FontTarget {
public:
    explicit WidgetFontTarget(QWidget& widget) : widget_(&widget) {}

    [[nodiscard]] FontDescription CurrentFont() const override;
    void SetFontEverywhere(const FontDescription& font) override;

private:
    QPointer<QWidget> widget_;
};

// A Qt font as the four fields; the pixel height is measured for `widget`'s screen.
[[nodiscard]] FontDescription DescribeFont(const QFont& font, const QWidget* widget);
// `base` with the four fields put in.
[[nodiscard]] QFont FontFromDescription(const FontDescription& description, QFont base);
// The system's message font: the application's general font.
[[nodiscard]] FontDescription SystemMessageFont();

}  // namespace vantro::window
