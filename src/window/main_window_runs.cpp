#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/run_roots.h"
#include "store/program_settings.h"
#include "store/task_file.h"
#include "ui/caption_texts.h"
#include "ui/problem_note.h"
#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// What a run freed into the arenas' free lists goes back to the system; what the lists hold stays.
void HandBackFreedMemory() {
#ifdef __GLIBC__
    static_cast<void>(malloc_trim(0));
#endif
}

}  // namespace

FolderSelection MainWindow::TakeSelection() {
    ControlsToModel();
    return CurrentSelection();
}

void MainWindow::FollowRefusal(RefusalFollowUp followUp) {
    switch (followUp) {
        case RefusalFollowUp::None:
            break;
        case RefusalFollowUp::BrowseSource:
            folders_.Browse(CaptionSide::Source);
            break;
        case RefusalFollowUp::BrowseDestination:
            folders_.Browse(CaptionSide::Destination);
            break;
        case RefusalFollowUp::FocusSourceFolder:
            Panel(CaptionSide::Source).FolderBox().setFocus();
            break;
        case RefusalFollowUp::FocusDestinationFolder:
            Panel(CaptionSide::Destination).FolderBox().setFocus();
            break;
        case RefusalFollowUp::FocusSourceList:
            Panel(CaptionSide::Source).FolderList().setFocus();
            break;
        case RefusalFollowUp::FocusDestinationList:
            Panel(CaptionSide::Destination).FolderList().setFocus();
            break;
    }
}

void MainWindow::FollowRun() {
    runClock_.start();
    catalogueTimer_.start();
    ShowRunningCaptions();
}

void MainWindow::ShowRunEnd() {
    catalogueTimer_.stop();
    RefreshCatalogues();
    // The run's last captions may describe rows it removed (Execute), or none at all (an empty or
    // folders-only scan, a side without marks): the lists themselves are the truth.
    ShowCatalogueHeadings();
    // "done" must not hide what went to the error log.
    const int problems = logs_ ? logs_->ProblemEntries() : 0;
    if (problems > 0) {
        controls_.Status().setText(controls_.Status().text() +
                                   FromUtf8(ProblemsStatusNote(problems, logs_->EnableLog.load())));
        windowTexts_.ShowAccessibleCounts();
    }
    NoticeLongRunEnd();
    // Once the run's threads have left: their caches of freed memory go back to the allocator then.
    QTimer::singleShot(250, this, [] { HandBackFreedMemory(); });
}

void MainWindow::NoticeLongRunEnd() {
    // Someone working in another window learns that a long run has ended, and how.
    const bool longRun = runClock_.isValid() && runClock_.elapsed() >= start_.LongRunMilliseconds;
    runClock_.invalidate();
    if (!longRun || isActiveWindow() || start_.Presence == ScreenPresence::Nobody || !start_.Seams.Notify) return;
    start_.Seams.Notify(QStringLiteral("Vantro"), controls_.Status().text());
}

void MainWindow::StartAnalyze() {
    runs_.Start(&JobRunner::StartAnalyze);
}

void MainWindow::StartCheckAgain() {
    runs_.Start(&JobRunner::StartCheckAgain);
}

void MainWindow::StartExecute() {
    runs_.Start(&JobRunner::StartExecute);
}

void MainWindow::StartSynchronize() {
    runs_.Start(&JobRunner::StartSynchronize);
}

void MainWindow::RequestStop() {
    runs_.RequestStop();
}

// The run's updates.

void MainWindow::ShowLocked(bool locked) {
    menus_.SetLocked(locked);
    controls_.SetLocked(locked);
}

void MainWindow::ShowStatus(const std::string& text) {
    controls_.Status().setText(FromUtf8(text));
    windowTexts_.ShowAccessibleCounts();
}

void MainWindow::ShowCaption(CaptionSide side, const std::string& text) {
    Panel(side).Caption().setText(FromUtf8(text));
}

void MainWindow::ShowCounter(CaptionSide side, const std::string& text) {
    Panel(side).Counter().setText(FromUtf8(text));
    windowTexts_.ShowAccessibleCounts();
}

void MainWindow::ShowProgressRange(std::size_t maximum) {
    controls_.ShowProgressRange(maximum);
    if (controls_.Progress().isVisible()) ShowRunTitle();
}

void MainWindow::ShowProgressPosition(std::size_t position) {
    controls_.ShowProgressPosition(position);
    if (controls_.Progress().isVisible()) ShowRunTitle();
}

void MainWindow::ShowRunTitle() {
    QString title = runTitle_;
    // While a run goes, the task bar and the window list tell how far it is.
    const QProgressBar& progress = controls_.Progress();
    if (progress.isVisible() && progress.maximum() > 0) {
        const int percent = static_cast<int>(100LL * progress.value() / progress.maximum());
        title = QStringLiteral("%1% %2").arg(percent).arg(runTitle_);
    }
    if (windowTitle() != title) setWindowTitle(title);
}

void MainWindow::ShowRunningCaptions() {
    // Rows come and go during a run (a scan, the copies, the removals): the captions count them as
    // they are now. The counters stay clear until the run has ended.
    for (const FolderSidePanel* half : controls_.Sides()) {
        const std::string caption = HeadingFor(texts_, half->Side(), half->Catalogue().Count(), 0).Caption;
        half->Caption().setText(FromUtf8(caption));
    }
}

void MainWindow::ShowElapsed(const std::string& text) {
    controls_.Elapsed().setText(FromUtf8(text));
}

void MainWindow::ShowTitle(const std::string& text) {
    runTitle_ = FromUtf8(text);
    ShowRunTitle();
    windowTexts_.ShowAccessibleCounts();
}

ConfirmAnswer MainWindow::AskConfirmation(const std::string& question) {
    if (start_.Presence == ScreenPresence::Nobody) {
        std::fprintf(stderr, "vantro: %s -- nobody can answer without a screen: cancelled\n", question.c_str());
        runs_.SetExitStatus(1);
        return ConfirmAnswer::Cancel;
    }
    return window::AskConfirmation(this, texts_, FromUtf8(question));
}

void MainWindow::ShowMessageBox(const std::string& text, MessageIcon icon) {
    if (start_.Presence == ScreenPresence::Nobody) {
        std::fprintf(stderr, "vantro: %s\n", text.c_str());
        return;
    }
    // A failure's message (a run's end among them) says how many entries the error log got.
    if (icon == MessageIcon::Error) {
        ShowMessageCountingProblems(text, icon);
        return;
    }
    ShowProgramMessage(this, FromUtf8(text), icon);
}

void MainWindow::ShowMessageCountingProblems(const std::string& text, MessageIcon icon) {
    const int problems = logs_ ? logs_->ProblemEntries() : 0;
    if (problems <= 0 || !Running()) {
        ShowProgramMessage(this, FromUtf8(text), icon);
        return;
    }
    const bool logged = logs_->EnableLog.load();
    const QString whole = FromUtf8(text) + QStringLiteral("\n\n") + FromUtf8(ProblemsMessageLine(problems, logged));
    if (!logged) {
        ShowProgramMessage(this, whole, icon);
        return;
    }
    if (ShowProgramMessageOffering(this, whole, icon, QString::fromUtf8(kOpenErrorLogText))) commands_.ViewErrorLog();
}

// Drops.

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // A running job works on the folders and catalogues a drop would change.
    if (urls.isEmpty() || !runs_.Idle()) return;
    event->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    if (path.isEmpty()) return;
    DropOnWindow(ToUtf8(path));
}

void MainWindow::DropOnWindow(const std::string& path) {
    ControlsToModel();
    switch (ApplyDroppedPath(model_, path)) {
        case DropOutcome::SourceFolderSet:
        case DropOutcome::DestinationFolderSet:
            ModelToControls();
            break;
        case DropOutcome::TaskOpened:
            AfterTaskOpened();
            break;
        case DropOutcome::Ignored:
            break;
    }
}

// Enter: Analyze is the window's default button, as in a dialog; a push button with the focus
// takes Enter for itself, and in a list Enter never starts a new Analyze (which would throw away
// the marks set by hand). Keys reach here only when the control with the focus left them.

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    QPushButton& analyze = controls_.Analyze();
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (focused != nullptr && focused != &analyze) {
        if (focused->isEnabled()) focused->click();
        return;
    }
    if (qobject_cast<QAbstractItemView*>(focusWidget()) != nullptr) return;
    if (analyze.isEnabled() && analyze.isVisible()) analyze.click();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Seen before the control with the focus: a key with Alt (without Ctrl, which AltGr may bring)
    // that no shortcut took would otherwise type its letter into a field of this window.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool altTyping = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) &&
                               !key->text().isEmpty() && key->text().front().isPrint();
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (altTyping && widget != nullptr && widget->window() == this) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closing.

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!startUp_.Started() || runs_.MayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::DismissOpenBoxes() {
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible()) dialog->reject();
    }
}

void MainWindow::SaveSession() {
    catalogueTimer_.stop();
    ControlsToModel();
    model_.WindowPosition = place_.Stored();
    ClearCatalogues();
    if (const DocumentSave saved = SaveSettings(model_, SettingsFilePath(model_)); !saved)
        ShowMessageBox(saved.Message(), MessageIcon::Error);
    if (logs_) logs_->Flush();
}

void MainWindow::CloseWindow() {
    close();
}

}  // namespace vantro::window
