#pragma once

#include <QRect>

#include <string>

class QWidget;

namespace vantro::window {

// Where the window stands on the screens: the place the settings keep is brought onto the screens
// present when it is shown, and the window's place now is what they keep.
class ScreenPlace {
public:
    explicit ScreenPlace(QWidget& window) : window_(window) {}

    // The settings' text: a rectangle, maximised, or the template's own place.
    void Apply(const std::string& stored);
    [[nodiscard]] std::string Stored() const;

private:
    [[nodiscard]] QRect OnScreens(const QRect& wanted) const;

    QWidget& window_;
};

}  // namespace vantro::window
