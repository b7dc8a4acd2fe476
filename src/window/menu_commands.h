#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "engine/folder_catalogue.h"
#include "engine/run_host.h"
#include "store/program_model.h"
#include "sync/run_logs.h"
#include "ui/language_catalogue.h"
#include "window/layer_names.h"
#include "window/window_seams.h"

class QWidget;

namespace vantro::window {

// What the menu commands ask of the window they serve.
class CommandWindow {
public:
    // The owner of the file dialogs.
    [[nodiscard]] virtual QWidget* DialogOwner() = 0;
    // The controls into the program model before a command reads it, and back after it changed it.
    virtual void ControlsToModel() = 0;
    virtual void ModelToControls() = 0;
    // A task was opened: the controls show it, and the last analysis, of other folders, is gone.
    virtual void AfterTaskOpened() = 0;
    // A content file filled a catalogue: its list, caption and counter show it.
    virtual void ShowLoadedCatalogue() = 0;
    virtual void RebuildRecentMenu() = 0;
    virtual void ShowFolderLists(bool shown) = 0;
    virtual void ShowMessageBox(const std::string& text, MessageIcon icon) = 0;
    [[nodiscard]] virtual RunLogs& Logs() = 0;
    virtual void CloseWindow() = 0;

protected:
    ~CommandWindow() = default;
};

// The commands of the File menu (tasks, recent tasks, logs, quit), of both content menus and the
// folder lists of the View menu. A check mark arrives as the state the action has just taken.
class MenuCommands {
public:
    MenuCommands(CommandWindow& window, ProgramModel& model, const LanguageCatalogue& texts, const WindowSeams& seams,
                 FolderCatalogue& source, FolderCatalogue& destination);

    // Opens a task over the controls' state; false when it could not be read.
    bool OpenTaskFile(const std::string& path);
    void OpenTask();
    void SaveTask();
    void SaveTaskAs();
    void OpenRecent(const QString& path);
    void ClearRecent();
    void SetRecentDeactivated(bool deactivated);

    void ViewLog();
    void ViewErrorLog();
    void SetArchiveLog(bool archive);
    void SetEnableLog(bool enable);
    void ClearLog();
    void OpenLogFolder();
    void Quit();

    // A content file for one side's catalogue; `title` names the dialog.
    void OpenContent(CaptionSide side, const QString& title);
    void SaveContent(CaptionSide side, const QString& title);
    void SetFolderListsShown(bool shown);

private:
    [[nodiscard]] QString ChooseFile(FileDialogKind kind, std::string_view filterKey, const QString& suffix,
                                     const QString& title = {});
    [[nodiscard]] FolderCatalogue& Catalogue(CaptionSide side) const {
        return side == CaptionSide::Source ? source_ : destination_;
    }

    CommandWindow& window_;
    ProgramModel& model_;
    const LanguageCatalogue& texts_;
    const WindowSeams& seams_;
    FolderCatalogue& source_;
    FolderCatalogue& destination_;
};

}  // namespace vantro::window
