#include "window/dialogs/dialog_buttons.h"

namespace vantro::window {

QPushButton* NumberedButton(QWidget* parent, int id, ButtonRole role, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setDefault(role == ButtonRole::Default);
    // Only the default button takes Enter, whichever has the focus.
    if (role == ButtonRole::Other) button->setAutoDefault(false);
    return button;
}

void OfferNoMaximise(QWidget& dialog) {
    // Without the customize hint the desktop adds the buttons it likes, maximise among them.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
}

void AddCenteredButtons(QBoxLayout& outer, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons) row->addWidget(button);
    row->addStretch(1);
    outer.addLayout(row);
}

}  // namespace vantro::window
