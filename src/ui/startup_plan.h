#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vantro::ui {

inline constexpr std::string_view kLicenseFileName = "Vantro_License.txt";
inline constexpr std::string_view kReadMeFileName = "Vantro_ReadMe.txt";

// The menu commands the window removes at start-up because their documents are missing from the
// program folder (ending with "/"): License (32788) without Vantro_License.txt; Changes (32787) and
// Check for update (32794) without Vantro_ReadMe.txt. A folder of that name does not count.
[[nodiscard]] std::vector<int> MenuCommandsToRemove(const std::string& programFolder);

// The main window's start-up, in this order. Each step relies on the ones before it: the texts need
// the program folder, the settings may select a saved language and so come after the texts, and the
// command line comes last so that a task it opens overrides what the settings restored.
enum class StartupStep {
    CreateControls,          // widgets, numbered by their resource numbers
    ResetCounters,           // font settings; NotCopiedCount = NotDeletedCount = 0
    WindowDecoration,        // icon, white background
    CatalogueListStyles,     // check boxes and info tips on lists 1000 / 1001
    DefaultFilters,          // Name = Extension = "*"
    ChooseStorage,           // program folder and storage folder
    RemoveMissingDocuments,  // MenuCommandsToRemove
    ToolTips,                // tool-tip support
    FolderListIcons,         // icon of the folder lists 1058 / 1059
    SelectDefaultLanguage,   // English first, then the language list's LanguageDefault (FindLanguage(folder, ""))
    ApplyTexts,              // the current language's texts once more
    LoadSettings,            // storage folder + "Vantro.ini"; may select the saved language
    Accelerators,            // the keys of the menu commands
    PrepareLogs,             // RunLogs(storage folder), CreateLogFolder()
    ClearTaskState,          // AutoExecRun off, no current task
    ProcessCommandLine,      // ParseCommandLine, LoadTask, ShouldStartRun -> StartSynchronize
};

inline constexpr std::array kStartupOrder{
    StartupStep::CreateControls,         StartupStep::ResetCounters,  StartupStep::WindowDecoration,
    StartupStep::CatalogueListStyles,    StartupStep::DefaultFilters, StartupStep::ChooseStorage,
    StartupStep::RemoveMissingDocuments, StartupStep::ToolTips,       StartupStep::FolderListIcons,
    StartupStep::SelectDefaultLanguage,  StartupStep::ApplyTexts,     StartupStep::LoadSettings,
    StartupStep::Accelerators,           StartupStep::PrepareLogs,    StartupStep::ClearTaskState,
    StartupStep::ProcessCommandLine,
};

// The close sequence (close box, Quit, Escape, the end action): set StopFlag and wait 250 ms, wait
// for the worker to leave its current step, empty both catalogues, save the settings to storage
// folder + "Vantro.ini", release the window.
inline constexpr int kCloseStopWaitMilliseconds = 250;

}  // namespace vantro::ui
