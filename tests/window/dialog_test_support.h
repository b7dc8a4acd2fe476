#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantro::testing {

// A dialog runs its own event loop, so a test meets it from a timer: the handler runs once, with
// the first visible modal dialog of that resource number, while the command that opened it waits.
class DialogWatcher {
public:
    using Handler = std::function<void(QDialog& dialog)>;

    // LeaveOpen: the handler has arranged for the dialog to close some other way.
    enum class Afterwards { CloseIfOpen, LeaveOpen };

    DialogWatcher(const QString& number, Handler handler, Afterwards afterwards = Afterwards::CloseIfOpen)
        : number_(number), handler_(std::move(handler)), afterwards_(afterwards) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

    [[nodiscard]] bool Handled() const { return handled_; }

private:
    void Look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (handled_ || dialog == nullptr || !dialog->isVisible() || dialog->objectName() != number_) return;
        handled_ = true;
        timer_.stop();
        handler_(*dialog);
        // A handler that stopped at a failed check leaves the dialog open; the test must go on.
        if (afterwards_ == Afterwards::CloseIfOpen && dialog->isVisible()) dialog->reject();
    }

    QString number_;
    Handler handler_;
    Afterwards afterwards_;
    QTimer timer_;
    bool handled_ = false;
};

// With VANTRO_SCREENSHOT_FOLDER set, the widget as drawn goes there as NAME.png (for the docs).
inline void SaveScreenshotIfAsked(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VANTRO_SCREENSHOT_FOLDER");
    if (!folder.isEmpty()) widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

template <typename Widget>
[[nodiscard]] Widget* Control(QWidget& dialog, int number) {
    return dialog.findChild<Widget*>(QString::number(number));
}

}  // namespace vantro::testing
