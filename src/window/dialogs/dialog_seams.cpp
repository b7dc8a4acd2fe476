#include "window/dialogs/dialog_seams.h"

#include <QDesktopServices>
#include <QFontDialog>
#include <QUrl>

namespace vantro::window {

DialogSeams DesktopDialogSeams() {
    DialogSeams seams;
    seams.OpenAddress = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    seams.ChooseFont = [](QWidget* owner, const QFont& initial) -> std::optional<QFont> {
        QFontDialog dialog(initial, owner);
        // Screen fonts of every kind; the dialog starts at the current font.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.selectedFont();
    };
    return seams;
}

}  // namespace vantro::window
