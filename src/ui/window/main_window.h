#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>

#include "engine/folder_catalogue.h"
#include "engine/folder_selection.h"
#include "engine/run_state.h"
#include "store/program_model.h"
#include "store/storage_location.h"
#include "sync/job_owner.h"
#include "sync/job_runner.h"
#include "sync/run_logs.h"
#include "ui/catalogue_sort_state.h"
#include "ui/language_catalogue.h"
#include "ui/resource_numbers.h"
#include "ui/window/dialogs/dialog_seams.h"
#include "ui/window/dialogs/widget_font_target.h"
#include "ui/window/host_screen.h"
#include "ui/window/window_run_host.h"
#include "ui/window/window_seams.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

namespace vantro::window {

class CatalogueModel;
class CatalogueView;

// Whether anyone can answer the window's boxes. Without a screen (the offscreen platform of a cron
// job) a box would wait for ever, so questions are answered Cancel and messages go to standard error.
enum class ScreenPresence { Person, Nobody };

// How the window comes to life: where the program is, its command line and its desktop services.
struct WindowStart {
    ProgramLocation Location;
    QStringList Arguments;  // after the program name
    WindowSeams Seams = DesktopSeams();
    ScreenPresence Presence = ScreenPresence::Person;
};

// The program's one window: a thin shell over the program model, the two catalogues and the job
// runner. It maps them to its controls, forwards the commands and shows what the runs report.
class MainWindow final : public QMainWindow, private HostScreen, private JobOwner {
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
    [[nodiscard]] bool Closed() const { return closeState_ == CloseState::Closed; }
    // The program's exit status: 0, or 1 when an unattended run could not start or had failures.
    [[nodiscard]] int ExitStatus() const { return exitStatus_; }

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
    void ApplyTexts(const std::string& languageFilePath);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class CloseState { Open, WaitingForRun, Closed };
    enum class Side { Source, Destination };

    // Building (main_window.cpp).
    void BuildControls();
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, int command, void (MainWindow::*handler)());
    QAction* Command(int command) const;
    void ConnectControls();

    // Texts (main_window_texts.cpp).
    [[nodiscard]] QString Text(std::string_view key) const;
    void ApplyMenuTexts();
    void ApplyControlTexts();
    void ApplyFixedCombos();
    void ApplyCatalogueColumns();
    void ShowPlainCaptions();

    // Model and controls (main_window_model.cpp).
    void ControlsToModel();
    void ModelToControls();
    void ApplyWindowPosition();
    void StoreWindowPosition();
    void RebuildRecentMenu();
    void ShowFolderLists(bool shown);
    [[nodiscard]] FolderSelection CurrentSelection() const;
    void AfterTaskOpened();
    void ClearCatalogues();

    // Folder controls (main_window_folders.cpp).
    void Browse(Side side);
    void MoveToHistoryTop(QComboBox* combo, const QString& text);
    void FollowSourceChange(const QString& before, const QString& now);
    void AddToFolderList(Side side);
    void RemoveSelectedFolders(Side side);
    void OnSourceEdited();
    void OnSourceActivated(int index);
    void OnDestinationActivated(int index);

    // Catalogue lists (main_window_folders.cpp).
    void SortCatalogue(Side side, int column);
    void OpenCatalogueRow(Side side);
    void RefreshCatalogues();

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
    void OpenContent(Side side);
    void SaveContent(Side side);
    void ToggleFolderLists();
    void OpenTaskFile(const std::string& path);
    [[nodiscard]] QString ChooseFile(FileDialogKind kind, std::string_view filterKey, const QString& suffix);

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
    void FollowRefusal(const StartResult& result);
    using JobStart = StartResult (JobRunner::*)(const FolderSelection&);
    // The four job buttons: the same checks and follow-ups around the runner's start.
    void StartJob(JobStart start);
    void AfterStart();
    void EndUnattendedStart();
    void ProcessCommandLine();
    void FinishCloseWhenIdle();
    void DismissOpenBoxes();
    void CloseSequence();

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

    // JobOwner: both arrive on the worker's thread and are posted to the window's.
    void CloseProgram() override;
    void RunEnded() override;

    WindowStart start_;
    WidgetFontTarget fontTarget_{*this};
    DialogSeams dialogSeams_ = DesktopDialogSeams();
    ProgramModel model_;
    FolderCatalogue sourceCatalogue_;
    FolderCatalogue destinationCatalogue_;
    RunState state_;
    LanguageCatalogue texts_;
    std::unique_ptr<RunLogs> logs_;
    WindowRunHost host_;
    std::unique_ptr<JobRunner> runner_;
    CloseState closeState_ = CloseState::Open;
    bool started_ = false;
    bool runShown_ = false;
    int exitStatus_ = 0;
    QTimer catalogueTimer_;

    CatalogueModel* sourceModel_ = nullptr;
    CatalogueModel* destinationModel_ = nullptr;
    CatalogueSortState sourceSort_;
    CatalogueSortState destinationSort_;
    // The source folder text before its latest change, for the destination-following rule.
    QString sourceTextBefore_;
    QString sourceTextNow_;

    // Controls, by resource number.
    QLabel* sourceCaption_ = nullptr;                  // 1003
    QLabel* sourceCounter_ = nullptr;                  // 1034
    QPushButton* browseSource_ = nullptr;              // 1007
    QComboBox* sourceFolder_ = nullptr;                // 1025
    QPushButton* clearSourceHistory_ = nullptr;        // 1038
    QListWidget* sourceList_ = nullptr;                // 1058
    QPushButton* addSourceFolder_ = nullptr;           // 1049
    QPushButton* removeSourceFolders_ = nullptr;       // 1047
    QPushButton* clearSourceList_ = nullptr;           // 1042
    CatalogueView* sourceView_ = nullptr;              // 1000
    QLabel* destinationCaption_ = nullptr;             // 1004
    QLabel* destinationCounter_ = nullptr;             // 1036
    QPushButton* browseDestination_ = nullptr;         // 1008
    QComboBox* destinationFolder_ = nullptr;           // 1026
    QPushButton* clearDestinationHistory_ = nullptr;   // 1040
    QListWidget* destinationList_ = nullptr;           // 1059
    QPushButton* addDestinationFolder_ = nullptr;      // 1056
    QPushButton* removeDestinationFolders_ = nullptr;  // 1053
    QPushButton* clearDestinationList_ = nullptr;      // 1051
    CatalogueView* destinationView_ = nullptr;         // 1001
    QCheckBox* addMaster_ = nullptr;                   // 1011
    QCheckBox* checkSize_ = nullptr;                   // 1013
    QCheckBox* checkDate_ = nullptr;                   // 1016
    QComboBox* dateMode_ = nullptr;                    // 1044
    QCheckBox* checkContent_ = nullptr;                // 1090
    QCheckBox* removeSlave_ = nullptr;                 // 1012
    QCheckBox* emptyFolders_ = nullptr;                // 1019
    QCheckBox* askOperation_ = nullptr;                // 1028
    QLabel* endActionCaption_ = nullptr;               // 1023
    QComboBox* endAction_ = nullptr;                   // 1046
    QProgressBar* progress_ = nullptr;                 // 1015
    QLabel* status_ = nullptr;                         // 1009
    QPushButton* stop_ = nullptr;                      // 1010
    QPushButton* analyze_ = nullptr;                   // 1002
    QPushButton* checkAgain_ = nullptr;                // 1014
    QPushButton* execute_ = nullptr;                   // 1024
    QPushButton* synchronize_ = nullptr;               // 1030
    QLabel* elapsed_ = nullptr;                        // 1057

    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* sourceContentMenu_ = nullptr;
    QMenu* destinationContentMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
};

}  // namespace vantro::window
