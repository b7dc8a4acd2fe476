#include "window/dialogs/white_panel.h"

#include <QPalette>

namespace vantro::window {

QFrame* WhitePanel(QWidget* parent, int id) {
    auto* panel = new QFrame(parent);
    if (id != 0) panel->setObjectName(QString::number(id));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    // A disabled text (the options during a run) stays readable on white: a dark theme's own
    // disabled grey is made for a dark background.
    white.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x5a, 0x5a, 0x5a));
    panel->setPalette(white);
    return panel;
}

}  // namespace vantro::window
