#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <array>
#include <memory>
#include <string>

#include "engine/folder_catalogue.h"
#include "engine/folder_selection.h"
#include "engine/plan/pair_plan.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "store/program_model.h"
#include "store/storage_location.h"
#include "sync/run_logs.h"
#include "ui/language_catalogue.h"
#include "ui/resource_numbers.h"
#include "window/dialogs/dialog_seams.h"
#include "window/dialogs/widget_font_target.h"
#include "window/host_screen.h"
#include "window/run_sequence.h"
#include "window/window_run_host.h"
#include "window/window_seams.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTranslator;

namespace vantro::window {

class FolderSidePanel;

// Makes a fixed-entry combo box wide enough for its longest entry as its style draws it.
void FitComboToItems(QComboBox* combo);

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
// runner. It maps them to its controls (one FolderSidePanel per side, the option rows and the
// button row), forwards the commands and shows what the runs report; RunSequence keeps the starts
// and the close in order.
class MainWindow final : public QMainWindow, private HostScreen, private RunWindow {
    Q_OBJECT

public:
    explicit MainWindow(WindowStart start, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: storage, texts, settings, logs and finally the command line, which may
    // open a task and start an unattended run. Call once, after the window is shown.
    void Start();

    // From a run's start until the window has shown its end (controls unlocked, lists refreshed).
    [[nodiscard]] bool Running() const;
    // The close sequence has finished (the settings are saved).
    [[nodiscard]] bool Closed() const { return runs_.Closed(); }
    // The program's exit status: 0, or 1 when an unattended run could not start or had failures.
    [[nodiscard]] int ExitStatus() const { return runs_.ExitStatus(); }

    // The program state behind the controls, for the dialogs of the View and "?" menus.
    [[nodiscard]] const ProgramModel& Model() const { return model_; }
    [[nodiscard]] const LanguageCatalogue& Texts() const { return texts_; }
    // The web pages, mail links and font chooser of the dialogs (tests put recorders there).
    void SetDialogSeams(DialogSeams seams);

    // The four job buttons.
    void StartAnalyze();
    void StartCheckAgain();
    void StartExecute();
    void StartSynchronize();
    void RequestStop();

    // Language: the default language for an empty name; applies the texts to every control.
    void SelectLanguage(const std::string& name);
    // The first start speaks the desktop's language when one of the program's languages matches it.
    void FollowDesktopLanguage();
    void ApplyTexts(const std::string& languageFilePath);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (main_window.cpp).
    void BuildControls();
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, int command, void (MainWindow::*handler)());
    QAction* Command(int command) const;
    void ConnectControls();
    void UpdateMinimumSize();
    void FitToFont();

    // Texts (main_window_texts.cpp).
    [[nodiscard]] QString Text(std::string_view key) const;
    void ApplyMenuTexts();
    void ApplyControlTexts();
    void ApplyFixedCombos();
    void ApplyCatalogueColumns();
    void ShowPlainCaptions();
    void UseQtTranslations(const std::string& code);
    void ApplyAccessibleNames();
    void ShowAccessibleCounts();

    // Model and controls (main_window_model.cpp).
    void ControlsToModel();
    void ModelToControls();
    void ApplyWindowPosition();
    [[nodiscard]] QRect PlaceOnScreens(const QRect& wanted) const;
    void StoreWindowPosition();
    void RebuildRecentMenu();
    void ShowFolderLists(bool shown);
    [[nodiscard]] FolderSelection CurrentSelection() const;
    void AfterTaskOpened();
    void ClearCatalogues();

    // Folder controls (main_window_folders.cpp).
    [[nodiscard]] FolderSidePanel& Panel(CaptionSide side) const { return *panels_[static_cast<std::size_t>(side)]; }
    void Browse(CaptionSide side);
    void FollowSourceChange(const QString& before, const QString& now);
    void NoteSourceText(const QString& text);
    void OnSourceEdited(const QString& text);
    void OnSourceActivated(int index);
    void OnDestinationActivated(int index);
    void DropOnFolderBox(CaptionSide side, const QList<QUrl>& urls);

    // Catalogue lists (main_window_folders.cpp).
    void SortCatalogue(CaptionSide side, int column);
    void OpenCatalogueRow(CaptionSide side);
    void RefreshCatalogues();
    void ShowCatalogueHeadings();

    // Menu commands (main_window_commands.cpp).
    void OpenTask();
    void SaveTask();
    void SaveTaskAs();
    void OpenRecent(const QString& path);
    void ClearRecent();
    void ToggleDeactivateRecent();
    void ViewLog();
    void ViewErrorLog();
    void ToggleArchiveLog();
    void ToggleEnableLog();
    void ClearLog();
    void OpenLogFolder();
    void Quit();
    void OpenSourceContent();
    void SaveSourceContent();
    void OpenDestinationContent();
    void SaveDestinationContent();
    void OpenContent(CaptionSide side);
    void SaveContent(CaptionSide side);
    void ToggleFolderLists();
    void OpenTaskFile(const std::string& path);
    [[nodiscard]] QString ChooseFile(FileDialogKind kind, std::string_view filterKey, const QString& suffix,
                                     const QString& title = {});
    [[nodiscard]] QString ContentDialogTitle(CaptionSide side, int command) const;

    // The dialogs and documents of the View and "?" menus (main_window_dialogs.cpp).
    void OpenOptionsDialog();
    void OpenLanguageDialog();
    void OpenHelp();
    void OpenLicense();
    void OpenReadMe();
    void OpenUpdatePage();
    void OpenAboutDialog();
    void PrepareInterfaceFont();

    // Runs (main_window_runs.cpp).
    void ProcessCommandLine();
    // A local path dropped on the window: a folder fills an empty folder box, a task opens.
    void DropOnWindow(const std::string& path);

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
    WidgetFontTarget fontTarget_{*this};
    DialogSeams dialogSeams_ = DesktopDialogSeams();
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
    bool started_ = false;
    QTimer catalogueTimer_;
    std::unique_ptr<QTranslator> qtTranslator_;

    // The source folder text before its latest change, for the destination-following rule.
    QString sourceTextBefore_;
    QString sourceTextNow_;

    // Indexed by CaptionSide.
    std::array<FolderSidePanel*, 2> panels_{};
    // The other controls, by resource number.
    QCheckBox* addMaster_ = nullptr;      // 1011
    QCheckBox* checkSize_ = nullptr;      // 1013
    QCheckBox* checkDate_ = nullptr;      // 1016
    QComboBox* dateMode_ = nullptr;       // 1044
    QCheckBox* checkContent_ = nullptr;   // 1090
    QCheckBox* removeSlave_ = nullptr;    // 1012
    QCheckBox* emptyFolders_ = nullptr;   // 1019
    QCheckBox* askOperation_ = nullptr;   // 1028
    QLabel* endActionCaption_ = nullptr;  // 1023
    QComboBox* endAction_ = nullptr;      // 1046
    QProgressBar* progress_ = nullptr;    // 1015
    QLabel* status_ = nullptr;            // 1009
    QPushButton* stop_ = nullptr;         // 1010
    QPushButton* analyze_ = nullptr;      // 1002
    QPushButton* checkAgain_ = nullptr;   // 1014
    QPushButton* execute_ = nullptr;      // 1024
    QPushButton* synchronize_ = nullptr;  // 1030
    QLabel* elapsed_ = nullptr;           // 1057

    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* sourceContentMenu_ = nullptr;
    QMenu* destinationContentMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;

    // The run's own title, and the range its bar counts (main_window_runs.cpp).
    QString runTitle_ = QStringLiteral("Vantro");
    std::size_t progressMaximum_ = 0;
    QElapsedTimer runClock_;
};

}  // namespace vantro::window
