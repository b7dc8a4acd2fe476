#pragma once

#include <QIcon>

namespace vantro::window {

// The program's icon in every shipped size, from PNGs compiled into the program: no image plugin
// (such as the SVG one) is needed, and the About box and every window show the same picture.
[[nodiscard]] QIcon ProgramIcon();

// Makes ProgramIcon the application's window icon, which every window and dialog then shows.
void UseProgramIcon();

// Tells the desktop the program's desktop entry (VANTRO_APP_ID), by which a shell ties the window to
// its launcher; the entry's StartupWMClass is the application name, "Vantro".
void UseDesktopEntry();

}  // namespace vantro::window
