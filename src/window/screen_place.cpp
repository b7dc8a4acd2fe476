/*
 * Turns the stored window position into a place on the present screens, and the window's current
 * place back into text. Apply parses the text and sends a rectangle through OnScreens before
 * setting it; Stored does the reverse. Both work with the area inside the frame, and the frame is
 * added only while fitting to the screens.
 */
#include "window/screen_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

#include "store/window_position.h"
#include "ui/window_place.h"
#include "window/layer_names.h"

namespace vantro::window {

QRect ScreenPlace::OnScreens(const QRect& wanted) const {
    // A place stored on a larger screen, or on a monitor that is gone, is brought onto the screens
    // present: the frame (title bar included) must fit their free area.
    const QRect inner = window_.geometry();
    const QRect outerNow = window_.frameGeometry();
    // The frame's thickness on each side: an inner left of 108 and an outer left of 100 give 8.
    const QMargins frame(inner.left() - outerNow.left(), inner.top() - outerNow.top(), outerNow.right() - inner.right(),
                         outerNow.bottom() - inner.bottom());
    std::vector<PlainRectangle> screens;
    QList<QScreen*> present = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        // Removed before it is put in front, so the primary screen comes first and is listed once.
        present.removeAll(primary);
        present.prepend(primary);
    }
    for (const QScreen* screen : present) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    // With margins of 8, 31, 8 and 8, a wanted 800 by 600 at 200, 150 becomes 816 by 639 at 192,
    // 119. The minimum sizes grow by the same margins, and the result loses them again.
    const QRect outer = wanted.marginsAdded(frame);
    const PlainRectangle place = ClampWindowPlace({outer.left(), outer.top(), outer.width(), outer.height()}, screens,
                                                  window_.minimumWidth() + frame.left() + frame.right(),
                                                  window_.minimumHeight() + frame.top() + frame.bottom());
    return QRect(place.Left, place.Top, place.Width, place.Height).marginsRemoved(frame);
}

void ScreenPlace::Apply(const std::string& stored) {
    const WindowPlacement placement = ParseWindowPosition(stored);
    switch (placement.Kind) {
        case WindowPlacementKind::Template:
            break;
        case WindowPlacementKind::Maximized:
            // Added to the present state, so other state flags stay set.
            window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
            break;
        case WindowPlacementKind::Rectangle: {
            const WindowRectangle& rectangle = placement.Rectangle;
            window_.setGeometry(OnScreens(QRect(rectangle.Left, rectangle.Top, rectangle.Right - rectangle.Left,
                                                rectangle.Bottom - rectangle.Top)));
            break;
        }
    }
}

std::string ScreenPlace::Stored() const {
    if (window_.isMaximized()) return std::string(kMaximizedWindowText);
    // A minimised window is stored with its normal place.
    const QRect frame = window_.isMinimized() ? window_.normalGeometry() : window_.geometry();
    // QRect's right and bottom are the last pixel inside, while the stored edges lie one past it.
    // A window at 100 and 800 wide has right 899 and is stored as 900, from which Apply gets 800
    // again; without the 1 it would shrink at each restart.
    return WindowPositionText({frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1});
}

}  // namespace vantro::window
