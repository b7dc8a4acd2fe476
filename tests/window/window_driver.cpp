/*
 * Runs the real main window inside the test process and lets a test work it through widgets, keys
 * and clicks. Start hands the window replacements for dialogs, commands and notifications, which
 * record into the driver's public fields and take replies from its queues. A repeating timer
 * answers message boxes meanwhile, since the code that opened a modal box waits until it closes.
 * Lookups, waits and clicks dereference the window, so they belong between Start and Close.
 */
#include "window/window_driver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace vantro::testing {

WindowDriver::WindowDriver() {
    // The program folder is where the language files and documents would lie.
    program_.WriteFile("vantro", "");
    // A first start follows the desktop's language: whatever this machine's is, the window's is none.
    home_.SetVariable("LC_ALL", "");
    home_.SetVariable("LC_MESSAGES", "");
    // An empty LC_ALL or LC_MESSAGES counts as unset, so the lookup falls through to LANG, and C
    // names no language.
    home_.SetVariable("LANG", "C.UTF-8");
    boxTimer_.setInterval(20);
    QObject::connect(&boxTimer_, &QTimer::timeout, [this] { AnswerModalBox(); });
    boxTimer_.start();
}

WindowDriver::~WindowDriver() {
    // Closing here, while the timer member still lives, lets boxes raised by the close sequence be
    // answered.
    if (window_) static_cast<void>(Close());
}

std::string WindowDriver::SettingsPath() const {
    return home_.Home() + "/.config/Orvane/Vantro/Vantro.ini";
}

void WindowDriver::Start(const QStringList& arguments) {
    window::WindowStart start;
    start.Location.ExecutableLink = program_ / "vantro";
    start.Arguments = arguments;
    start.Seams.OpenPath = [this](const QString& path) { OpenedPaths << path; };
    start.Seams.ChooseFile = [this](QWidget*, const window::FileDialogRequest& request) {
        FileRequests.push_back(request);
        // A null string is what Qt's own file dialogs return on cancel; the request is already
        // recorded by then.
        if (FileAnswers.empty()) return QString();
        QString answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    };
    start.Seams.ChooseFolder = [this](QWidget*, const QString& title, const QString& startFolder) {
        FolderTitles << title;
        FolderStarts << startFolder;
        if (FolderAnswers.empty()) return QString();
        QString answer = FolderAnswers.front();
        FolderAnswers.pop_front();
        return answer;
    };
    start.Seams.StartCommand = [this](const std::vector<std::string>& command) {
        StartedCommands.push_back(command);
        return CommandAnswer;
    };
    start.Seams.Notify = [this](const QString& title, const QString& text) { Notifications << title + u'|' + text; };
    start.LongRunMilliseconds = LongRunMilliseconds;
    window_ = std::make_unique<window::MainWindow>(std::move(start));
    window_->show();
    static_cast<void>(QTest::qWaitForWindowExposed(window_.get()));
    window_->Start();
}

bool WindowDriver::Close() {
    if (!window_) return true;
    window_->close();
    // The wait keeps processing events, so the box timer goes on firing. The result is stored
    // because the window is destroyed next, even after a timeout.
    const bool closed = QTest::qWaitFor([this] { return window_->Closed(); }, 30000);
    window_.reset();
    return closed;
}

QAction* WindowDriver::Action(int command) const {
    return window_->findChild<QAction*>(QString::number(command));
}

QString WindowDriver::TextOf(int id) const {
    QWidget* widget = Find<QWidget>(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    return {};
}

QString WindowDriver::Status() const {
    // "(00:00:02)" at the end becomes "(00:00:00)", while "(00:00:03)" stays and shows up as a
    // slow run.
    static const QRegularExpression quickRun(QStringLiteral("\\(00:00:0[0-2]\\)$"));
    QString text = TextOf(control::kStatusLine);
    return text.replace(quickRun, QStringLiteral("(00:00:00)"));
}

void WindowDriver::TypeFolder(int id, const QString& text) {
    auto* combo = Find<QComboBox>(id);
    QLineEdit* edit = combo->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // Deleting first means that an empty text leaves the field empty, as keyClicks would then send
    // nothing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void WindowDriver::Click(int id) {
    QTest::mouseClick(Find<QAbstractButton>(id), Qt::LeftButton);
}

bool WindowDriver::Activate() {
    QApplication::setActiveWindow(window_.get());
    window_->activateWindow();
    return QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }, 5000) &&
           QTest::qWaitForWindowActive(window_.get());
}

bool WindowDriver::WaitForIdle(int milliseconds) {
    // Returns at once when nothing is running, so the run must have begun before this is called.
    return QTest::qWaitFor([this] { return !window_->Running(); }, milliseconds);
}

void WindowDriver::AnswerModalBox() {
    // QPointer turns null when the box is destroyed, which makes the second check below valid
    // after the inspector has run.
    const QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!AnswerBoxes || box == nullptr || !box->isVisible()) return;
    BoxTexts << box->text();
    BoxTitles << box->windowTitle();
    if (InspectBox) InspectBox(*box);
    // The inspector may have closed the box (or the window) itself.
    if (!AnswerBoxes || box == nullptr || !box->isVisible()) return;
    if (BoxAnswers.empty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    const QString answer = BoxAnswers.front();
    // The answer is used up even if no button matches: "OK" for a box with only Yes and No ends in
    // Escape, and the next box takes the next answer.
    BoxAnswers.pop_front();
    for (QAbstractButton* button : box->buttons()) {
        if (button->objectName() == answer || button->text() == answer) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QTest::keyClick(box, Qt::Key_Escape);
}

}  // namespace vantro::testing
