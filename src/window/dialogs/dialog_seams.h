#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantro::window {

// What the dialogs hand to the desktop; tests put recorders in their place, so no test opens a web
// page, a mail program or a real font chooser.
struct DialogSeams {
    // Opens a web address or a "mailto:" link.
    std::function<void(const QString& address)> OpenAddress;
    // The font chooser, starting at `initial`; nothing when cancelled.
    std::function<std::optional<QFont>(QWidget* owner, const QFont& initial)> ChooseFont;
};

[[nodiscard]] DialogSeams DesktopDialogSeams();

}  // namespace vantro::window
