/*
 * Fills a dialog from a table that pairs each text key with a kind of target and a control number.
 * Controls are found by object name, so they must exist and carry their number as name before the
 * call; a number without a control is passed over.
 */
#include "window/dialogs/form_texts.h"
#include "window/qt_text.h"

#include <QAbstractButton>
#include <QLabel>

namespace vantro::window {

void ApplyFormTexts(QWidget& dialog, TextForm form, const TextLookup& texts) {
    for (const InterfaceTextTarget& target : InterfaceTextTargets(form)) {
        const QString text = FromUtf8(texts.Text(target.Key));
        QWidget* control = target.Kind == TextTarget::WindowTitle
                               ? nullptr
                               : dialog.findChild<QWidget*>(QString::number(target.Number));
        switch (target.Kind) {
            case TextTarget::WindowTitle:
                dialog.setWindowTitle(text);
                break;
            case TextTarget::ToolTip:
                if (control != nullptr) control->setToolTip(text);
                break;
            case TextTarget::ControlText:
                // qobject_cast returns null for a null control, so a missing one needs no separate
                // check here.
                if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
                if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
                break;
            default:
                break;
        }
    }
}

}  // namespace vantro::window
