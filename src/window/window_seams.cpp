/*
 * Supplies the functions through which the window reaches the desktop: opening paths, choosing
 * files and folders, running a command and sending notifications. DesktopSeams fills a WindowSeams
 * with lambdas that capture nothing, so the result can be copied and kept without regard to the
 * lifetime of other objects. Both dialogs report a cancel as an empty string. WithDefaultSuffix
 * stands apart and only works on the text of a path.
 */
#include "window/window_seams.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <QVariantMap>

#include "run/end_action.h"

namespace vantro::window {

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    if (path.isEmpty() || suffix.isEmpty()) return path;
    // Dots in folder names do not count: with the suffix "txt", "/a.b/list" becomes
    // "/a.b/list.txt", while "/a/list.old" stays as it is.
    const QString name = QFileInfo(path).fileName();
    if (name.contains(u'.')) return path;
    return path + u'.' + suffix;
}

namespace {

// The freedesktop notification service on the session bus, asked without waiting for its answer.
void SendDesktopNotification(const QString& title, const QString& text) {
    static const QString service = QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The interface pointer is null without a bus connection, so it is tested before it is used.
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(service)) return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    // The argument types are part of the call's signature: 0U has to be unsigned and -1 a signed
    // int. Zero replaces no earlier notification, and -1 leaves the display time to the service.
    call << QCoreApplication::applicationName() << 0U << QGuiApplication::desktopFileName() << title << text
         << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()}} << -1;
    static_cast<void>(bus.asyncCall(call));
}

}  // namespace

WindowSeams DesktopSeams() {
    WindowSeams seams;
    seams.OpenPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    seams.ChooseFile = [](QWidget* owner, const FileDialogRequest& request) {
        QFileDialog dialog(owner);
        dialog.setNameFilters(request.NameFilters);
        dialog.setDefaultSuffix(request.DefaultSuffix);
        if (!request.Title.isEmpty()) dialog.setWindowTitle(request.Title);
        if (request.Kind == FileDialogKind::Save) {
            // Saving over an existing file is what the user asked for; no second question.
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    };
    seams.ChooseFolder = [](QWidget* owner, const QString& title, const QString& start) {
        // A start that is empty, missing or a file fails the isDir test, and the empty text then
        // leaves the starting place to Qt.
        return QFileDialog::getExistingDirectory(owner, title, QFileInfo(start).isDir() ? start : QString());
    };
    // systemctl answers at once; the limit is for one that waits for an authorisation nobody gives.
    seams.StartCommand = [](const std::vector<std::string>& arguments) {
        return RunCommandAndWait(arguments, std::chrono::seconds(30));
    };
    seams.Notify = [](const QString& title, const QString& text) { SendDesktopNotification(title, text); };
    return seams;
}

}  // namespace vantro::window
