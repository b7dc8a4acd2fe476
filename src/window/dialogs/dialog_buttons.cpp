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

void AddCenteredButtons(QBoxLayout& outer, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons) row->addWidget(button);
    row->addStretch(1);
    outer.addLayout(row);
}

}  // namespace vantro::window
