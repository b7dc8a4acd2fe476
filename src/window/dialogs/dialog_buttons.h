#pragma once

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

#include <initializer_list>

namespace vantro::window {

enum class ButtonRole { Default, Other };

// A push button named by its resource number; the default one answers Enter.
[[nodiscard]] QPushButton* NumberedButton(QWidget* parent, int id, ButtonRole role, const QString& text = {});

// A small dialog's frame: a title and a close button, nothing to maximise it with.
void OfferNoMaximise(QWidget& dialog);

// The dialog's buttons, side by side and centred under its content.
void AddCenteredButtons(QBoxLayout& outer, std::initializer_list<QPushButton*> buttons);

}  // namespace vantro::window
