#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "engine/folder_catalogue.h"
#include "engine/folder_selection.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "store/program_model.h"
#include "store/storage_location.h"
#include "sync/run_logs.h"
#include "ui/language_catalogue.h"
#include "window/control_panel.h"
#include "window/dialog_commands.h"
#include "window/dialogs/dialog_seams.h"
#include "window/folder_fields.h"
#include "window/host_screen.h"
#include "window/layer_names.h"
#include "window/menu_commands.h"
#include "window/run_sequence.h"
#include "window/screen_place.h"
#include "window/start_up.h"
#include "window/window_menus.h"
#include "window/window_run_host.h"
#include "window/window_seams.h"
#include "window/window_texts.h"

namespace vantro::window {

// How the window comes to life: where the program is, its command line and its desktop services.
struct WindowStart {
    ProgramLocation Location;
    QStringList Arguments;  // after the program name
    WindowSeams Seams = DesktopSeams();
    ScreenPresence Presence = ScreenPresence::Person;
    // A run at least this long that ends while the window is not the active one gives a notice.
    int LongRunMilliseconds = 10'000;
};

// The program's one window: a thin shell over the program model, the two catalogues and the job
// runner. Its parts do the work behind narrow ports: ControlPanel and WindowMenus are the controls,
// MenuCommands, DialogCommands and FolderFields carry out what the user asks, WindowTexts puts a
// language on it all, StartUp brings it to life and RunSequence keeps the starts and the close in
// order. The window itself maps the model to the controls and shows what the runs report.
class MainWindow final : public QMainWindow,
                         private HostScreen,
                         private RunWindow,
                         private CommandWindow,
                         private DialogWindow,
                         private FolderWindow,
                         private StartWindow {
    Q_OBJECT

public:
    explicit MainWindow(WindowStart start, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: storage, texts, settings, logs and finally the command line, which may
    // open a task and start an unattended run. Call once, after the window is shown.
    void Start() { startUp_.Run(); }

    // From a run's start until the window has shown its end (controls unlocked, lists refreshed).
    [[nodiscard]] bool Running() const { return runs_.Running(); }
    // The close sequence has finished (the settings are saved).
    [[nodiscard]] bool Closed() const { return runs_.Closed(); }
    // The program's exit status: 0, or 1 when an unattended run could not start or had failures.
    [[nodiscard]] int ExitStatus() const { return runs_.ExitStatus(); }

    // The program state behind the controls, for the dialogs of the View and "?" menus.
    [[nodiscard]] const ProgramModel& Model() const { return model_; }
    [[nodiscard]] const LanguageCatalogue& Texts() const { return texts_; }
    // The web pages, mail links and font chooser of the dialogs (tests put recorders there).
    void SetDialogSeams(DialogSeams seams) { dialogs_.SetSeams(std::move(seams)); }

    // The four job buttons.
    void StartAnalyze();
    void StartCheckAgain();
    void StartExecute();
    void StartSynchronize() override;
    void RequestStop();

    // Language: the default language for an empty name; applies the texts to every control.
    void SelectLanguage(const std::string& name) override { windowTexts_.Select(name); }
    // The first start speaks the desktop's language when one of the program's languages matches it.
    void FollowDesktopLanguage() override { windowTexts_.FollowDesktop(); }
    void ApplyTexts(const std::string& languageFilePath) override { windowTexts_.Apply(languageFilePath); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (main_window.cpp).
    void ConnectControls();
    void UpdateMinimumSize();
    void FitToFont();

    // Model and controls (main_window_model.cpp).
    void ControlsToModel() override;
    void ModelToControls() override;
    void ApplyWindowPosition() override { place_.Apply(model_.WindowPosition); }
    void RebuildRecentMenu() override { menus_.ShowRecent(model_.Recent.Entries()); }
    void ShowFolderLists(bool shown) override;
    [[nodiscard]] FolderSelection CurrentSelection() const;
    void AfterTaskOpened() override;
    void ClearCatalogues();

    // Catalogue lists (main_window_folders.cpp).
    [[nodiscard]] FolderSidePanel& Panel(CaptionSide side) const { return controls_.Side(side); }
    void SortCatalogue(CaptionSide side, int column);
    void OpenCatalogueRow(CaptionSide side);
    void RefreshCatalogues();
    void ShowCatalogueHeadings();

    // The ports of the window's parts (main_window.cpp).
    [[nodiscard]] QWidget* DialogOwner() override { return this; }
    void ShowLoadedCatalogue() override;
    [[nodiscard]] RunLogs& Logs() override { return *logs_; }
    void Redraw() override;
    [[nodiscard]] bool FoldersMayChange() const override { return runs_.Idle(); }
    void PrepareInterfaceFont() override { dialogs_.PrepareInterfaceFont(); }
    void RemoveCommands(const std::vector<int>& commands) override { menus_.RemoveCommands(commands); }
    void UseLogs(std::unique_ptr<RunLogs> logs) override;
    void ShowFolders(const QString& source, const QString& destination) override;
    bool OpenTaskFile(const std::string& path) override { return commands_.OpenTaskFile(path); }
    void EndUnattendedStart() override { runs_.EndUnattendedStart(); }

    // Runs (main_window_runs.cpp).
    // A local path dropped on the window: a folder fills an empty folder box, a task opens.
    void DropOnWindow(const std::string& path) override;

    // RunWindow: what the run sequence asks of the window.
    [[nodiscard]] FolderSelection TakeSelection() override;
    void FollowRefusal(RefusalFollowUp followUp) override;
    void FollowRun() override;
    void ShowRunEnd() override;
    void DismissOpenBoxes() override;
    void SaveSession() override;
    void CloseWindow() override;

    // HostScreen: the run's updates, on the window's thread.
    void ShowLocked(bool locked) override;
    void ShowStatus(const std::string& text) override;
    void ShowCaption(CaptionSide side, const std::string& text) override;
    void ShowCounter(CaptionSide side, const std::string& text) override;
    void ShowProgressRange(std::size_t maximum) override;
    void ShowProgressPosition(std::size_t position) override;
    void ShowElapsed(const std::string& text) override;
    void ShowTitle(const std::string& text) override;
    [[nodiscard]] ConfirmAnswer AskConfirmation(const std::string& question) override;
    void ShowMessageBox(const std::string& text, MessageIcon icon) override;
    void ShowResultSummaryWindow() override;
    // During a run: with the count of the run's error-log entries, and a button that opens the log.
    void ShowMessageCountingProblems(const std::string& text, MessageIcon icon);
    void ShowRunTitle();
    void ShowRunningCaptions();
    void NoticeLongRunEnd();

    WindowStart start_;
    ProgramModel model_;
    FolderCatalogue sourceCatalogue_;
    FolderCatalogue destinationCatalogue_;
    // What the last comparison made of the two catalogues, for an Execute or a check again later.
    PairPlan plan_;
    RunState state_;
    LanguageCatalogue texts_;
    std::unique_ptr<RunLogs> logs_;
    WindowRunHost host_;
    RunSequence runs_;
    ControlPanel controls_;
    MenuCommands commands_;
    DialogCommands dialogs_;
    WindowMenus menus_;
    WindowTexts windowTexts_;
    FolderFields folders_;
    StartUp startUp_;
    ScreenPlace place_{*this};
    QTimer catalogueTimer_;

    // The run's own title (main_window_runs.cpp).
    QString runTitle_ = QStringLiteral("Vantro");
    QElapsedTimer runClock_;
};

}  // namespace vantro::window
