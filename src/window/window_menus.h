#pragma once

#include <QString>

#include <string>
#include <vector>

#include "engine/run_host.h"
#include "store/program_model.h"
#include "ui/interface_text_targets.h"
#include "window/layer_names.h"

class QAction;
class QMainWindow;
class QMenu;

namespace vantro::window {

class DialogCommands;
class MenuCommands;

// The window's menu bar: File (tasks, recent tasks, logs), both content menus, View and "?", each
// command an action named by its number and connected to the commands that carry it out. It keeps
// the check marks and the recent tasks as the model has them and locks the menus a run must not use.
class WindowMenus {
public:
    WindowMenus(QMainWindow& window, MenuCommands& commands, DialogCommands& dialogs);

    [[nodiscard]] QAction* Command(int command) const;
    // Commands whose documents are missing leave their menu for good.
    void RemoveCommands(const std::vector<int>& commands);

    // The check marks of the logs, the folder lists and the recent tasks.
    void ReadChecks(ProgramModel& model) const;
    void ShowChecks(const ProgramModel& model);
    void ShowFolderListsChecked(bool shown);
    void ShowRecent(const std::vector<std::string>& entries);

    // During a run: File, both content menus and View; "?" stays usable.
    void SetLocked(bool locked);
    // A language's text for a menu entry; false for a target that is not the menus'.
    bool ApplyText(const InterfaceTextTarget& target, const QString& text);

private:
    void BuildFileMenu();
    void BuildContentMenus();
    void BuildViewAndHelpMenus();
    template <typename Handler>
    QAction* Add(QMenu* menu, int command, Handler handler);
    // "Source folder content: Open": the menu and its command, as the two sides' dialogs look alike.
    [[nodiscard]] QString ContentDialogTitle(CaptionSide side, int command) const;

    QMainWindow& window_;
    MenuCommands& commands_;
    DialogCommands& dialogs_;
    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* sourceContentMenu_ = nullptr;
    QMenu* destinationContentMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
};

}  // namespace vantro::window
