#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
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
#include "ui/command_line.h"
#include "ui/problem_note.h"
#include "ui/startup_plan.h"
#include "window/folder_side_panel.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// The bar counts in int: a larger range is shown in proportion.
constexpr std::size_t kMostBarSteps = 1'000'000'000;

int BarSteps(std::size_t maximum) {
    return static_cast<int>(std::min(maximum, kMostBarSteps));
}

// Every run starts threads of its own; the allocator gives threads arenas of their own and keeps
// the freed end of each (malloc_trim cannot hand that part back, and each large free raised the
// threshold at which a free does, up to 64 MiB). Over six runs of the same trees in one window the
// arenas, nearly empty, added up to twice the first run's memory. A few arenas, shared by the runs'
// threads, and a fixed threshold keep it at the first run's figure (bench/window), at no cost in time.
void LimitAllocatorArenas() {
#ifdef __GLIBC__
    static_cast<void>(mallopt(M_ARENA_MAX, 4));
    static_cast<void>(mallopt(M_TRIM_THRESHOLD, 4 << 20));
#endif
}

// What a run freed into the arenas' free lists goes back to the system; what the lists hold stays.
void HandBackFreedMemory() {
#ifdef __GLIBC__
    static_cast<void>(malloc_trim(0));
#endif
}

int BarValue(std::size_t position, std::size_t maximum) {
    position = std::min(position, maximum);
    if (maximum <= kMostBarSteps) return static_cast<int>(position);
    return static_cast<int>(static_cast<long double>(position) * kMostBarSteps / static_cast<long double>(maximum));
}

}  // namespace

void MainWindow::Start() {
    if (started_) return;
    started_ = true;
    LimitAllocatorArenas();
    state_.NotCopiedCount.store(0);
    state_.NotDeletedCount.store(0);
    PrepareInterfaceFont();
    model_.Settings.Name = "*";
    model_.Settings.Extension = "*";
    const StorageChoice storage = ChooseStorageNoting(model_, start_.Location);
    for (const int command : MenuCommandsToRemove(model_.ProgramFolder)) {
        if (QAction* action = findChild<QAction*>(QString::number(command))) delete action;
    }
    SelectLanguage(std::string());
    ApplyTexts(texts_.Path());
    const bool firstStart = !QFileInfo::exists(FromUtf8(SettingsFilePath(model_)));
    LoadSettings(model_, SettingsFilePath(model_));
    if (!model_.LanguageName.empty() && !model_.DefaultLanguage) SelectLanguage(model_.LanguageName);
    if (firstStart) FollowDesktopLanguage();
    logs_ = std::make_unique<RunLogs>(model_.LogStorageFolder.empty() ? model_.StorageFolder : model_.LogStorageFolder);
    logs_->ArchiveKeep.store(model_.ArchiveLogKeep);
    logs_->ArchiveMaxMB.store(model_.ArchiveLogMaxMB);
    logs_->CreateLogFolder();
    if (!storage.Notice.empty()) logs_->WriteLogEntry(storage.Notice, LogTarget::Warning);
    ModelToControls();
    ApplyWindowPosition();
    state_.AutoExecRun.store(false);
    model_.CurrentTaskPath.clear();

    JobRunnerParts parts{
        model_.Settings, sourceCatalogue_,         destinationCatalogue_, plan_, state_, host_, texts_, *logs_,
        runs_,           start_.Seams.StartCommand};
    runs_.SetRunner(std::make_unique<JobRunner>(std::move(parts)));
    ProcessCommandLine();
}

void MainWindow::ProcessCommandLine() {
    std::vector<std::string> arguments;
    for (const QString& argument : start_.Arguments) arguments.push_back(ToUtf8(argument));
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const StartupCommand command =
        ParseCommandLine(views, [](std::string_view argument) { return QFileInfo(FromUtf8(argument)).isDir(); });
    if (!command.SourceFolder.empty()) {
        // Relative folders are taken from where the program was started.
        const auto absolute = [](const std::string& folder) {
            return FromUtf8(RootOf(ToUtf8(QFileInfo(FromUtf8(folder)).absoluteFilePath())));
        };
        Panel(CaptionSide::Source).FolderBox().setEditText(absolute(command.SourceFolder));
        if (!command.DestinationFolder.empty())
            Panel(CaptionSide::Destination).FolderBox().setEditText(absolute(command.DestinationFolder));
    }
    bool taskOpened = false;
    if (!command.TaskPath.empty()) {
        ControlsToModel();
        taskOpened = LoadTask(model_, command.TaskPath);
        AfterTaskOpened();
    }
    const bool unattended = command.RunRequest == StartupCommand::Run::SynchronizeUnattended;
    // A box would hold up a run meant to go unattended; without one the notice waits for the user.
    if (!command.Notice.empty() && unattended) std::fprintf(stderr, "vantro: %s\n", command.Notice.c_str());
    if (!command.Notice.empty() && !unattended) ShowMessageBox(command.Notice, MessageIcon::Warning);
    if (!unattended) return;
    if (!ShouldStartRun(command, taskOpened)) {
        std::fprintf(stderr, "vantro: the task %s could not be opened; nothing was run\n", command.TaskPath.c_str());
        runs_.EndUnattendedStart();
        return;
    }
    state_.AutoExecRun.store(true);
    StartSynchronize();
}

FolderSelection MainWindow::TakeSelection() {
    ControlsToModel();
    return CurrentSelection();
}

void MainWindow::FollowRefusal(RefusalFollowUp followUp) {
    switch (followUp) {
        case RefusalFollowUp::None:
            break;
        case RefusalFollowUp::BrowseSource:
            Browse(CaptionSide::Source);
            break;
        case RefusalFollowUp::BrowseDestination:
            Browse(CaptionSide::Destination);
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
        status_->setText(status_->text() + FromUtf8(ProblemsStatusNote(problems, logs_->EnableLog.load())));
        ShowAccessibleCounts();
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
    start_.Seams.Notify(QStringLiteral("Vantro"), status_->text());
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
    const QList<QAction*> entries = menuBar()->actions();
    // File, both content menus and View; "?" stays usable.
    for (QMenu* menu : {fileMenu_, sourceContentMenu_, destinationContentMenu_, viewMenu_}) {
        menu->menuAction()->setEnabled(!locked);
        for (QAction* action : menu->actions()) action->setEnabled(!locked);
        if (menu == fileMenu_) {
            for (QAction* action : recentMenu_->actions()) action->setEnabled(!locked);
        }
    }
    stop_->setVisible(locked);
    // A new run starts with an empty bar that moves while nothing can be counted yet (a scan); the
    // last run's full bar would say it is done.
    if (locked) {
        progressMaximum_ = 0;
        progress_->setRange(0, 0);
        progress_->reset();
    }
    progress_->setVisible(locked);
    elapsed_->setVisible(locked);
    for (FolderSidePanel* half : panels_) half->SetLocked(locked);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{analyze_, checkAgain_, execute_, synchronize_, addMaster_, checkSize_,
                                         checkDate_, checkContent_, removeSlave_, emptyFolders_, dateMode_})
        widget->setEnabled(!locked);
    if (locked) {
        stop_->setFocus();
    } else {
        analyze_->setFocus();
    }
}

void MainWindow::ShowStatus(const std::string& text) {
    status_->setText(FromUtf8(text));
    ShowAccessibleCounts();
}

void MainWindow::ShowCaption(CaptionSide side, const std::string& text) {
    Panel(side).Caption().setText(FromUtf8(text));
}

void MainWindow::ShowCounter(CaptionSide side, const std::string& text) {
    Panel(side).Counter().setText(FromUtf8(text));
    ShowAccessibleCounts();
}

void MainWindow::ShowProgressRange(std::size_t maximum) {
    progressMaximum_ = maximum;
    progress_->setRange(0, BarSteps(maximum));
    progress_->setValue(0);
    if (progress_->isVisible()) ShowRunTitle();
}

void MainWindow::ShowProgressPosition(std::size_t position) {
    progress_->setValue(BarValue(position, progressMaximum_));
    if (progress_->isVisible()) ShowRunTitle();
}

void MainWindow::ShowRunTitle() {
    QString title = runTitle_;
    // While a run goes, the task bar and the window list tell how far it is.
    if (progress_->isVisible() && progress_->maximum() > 0) {
        const int percent = static_cast<int>(100LL * progress_->value() / progress_->maximum());
        title = QStringLiteral("%1% %2").arg(percent).arg(runTitle_);
    }
    if (windowTitle() != title) setWindowTitle(title);
}

void MainWindow::ShowRunningCaptions() {
    // Rows come and go during a run (a scan, the copies, the removals): the captions count them as
    // they are now. The counters stay clear until the run has ended.
    for (const FolderSidePanel* half : panels_) {
        const std::string caption = HeadingFor(texts_, half->Side(), half->Catalogue().Count(), 0).Caption;
        half->Caption().setText(FromUtf8(caption));
    }
}

void MainWindow::ShowElapsed(const std::string& text) {
    elapsed_->setText(FromUtf8(text));
}

void MainWindow::ShowTitle(const std::string& text) {
    runTitle_ = FromUtf8(text);
    ShowRunTitle();
    ShowAccessibleCounts();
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
    if (ShowProgramMessageOffering(this, whole, icon, QString::fromUtf8(kOpenErrorLogText))) ViewErrorLog();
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
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (focused != nullptr && focused != analyze_) {
        if (focused->isEnabled()) focused->click();
        return;
    }
    if (qobject_cast<QAbstractItemView*>(focusWidget()) != nullptr) return;
    if (analyze_->isEnabled() && analyze_->isVisible()) analyze_->click();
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
    if (!started_ || runs_.MayClose()) {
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
    StoreWindowPosition();
    ClearCatalogues();
    if (const DocumentSave saved = SaveSettings(model_, SettingsFilePath(model_)); !saved)
        ShowMessageBox(saved.Message(), MessageIcon::Error);
    if (logs_) logs_->Flush();
}

void MainWindow::CloseWindow() {
    close();
}

}  // namespace vantro::window
