#include "window/program_icon.h"

#include <QGuiApplication>
#include <QtGlobal>

// The icons live in this static library: nothing else refers to them, so they are pulled in here.
static void LoadIconResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(vantro_icons);
        return true;
    }();
    static_cast<void>(loaded);
}

namespace vantro::window {

QIcon ProgramIcon() {
    LoadIconResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/vantro/icons/vantro_%1.png").arg(size), QSize(size, size));
    return icon;
}

void UseProgramIcon() {
    QGuiApplication::setWindowIcon(ProgramIcon());
}

void UseDesktopEntry() {
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTRO_APP_ID));
}

}  // namespace vantro::window
