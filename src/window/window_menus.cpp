/*
 * Builds the menu bar as a set of QActions, each named by its command number, and finds them again
 * by that name. Choosing an entry runs a small handler that forwards to MenuCommands or
 * DialogCommands. The actions start without text, so ApplyText has to run before the menus can be
 * read. Check marks pass to and from the ProgramModel on request, and a run can lock four of the
 * five menus.
 */
#include "window/window_menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "store/recent_tasks.h"
#include "ui/resource_numbers.h"
#include "window/dialog_commands.h"
#include "window/menu_commands.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace command = ui::command;

WindowMenus::WindowMenus(QMainWindow& window, MenuCommands& commands, DialogCommands& dialogs)
    : window_(window), commands_(commands), dialogs_(dialogs) {
    // The order of these calls is the order in the bar, and ApplyText finds a menu title by its
    // position: File is 0, source content 1, destination content 2, View 3 and "?" 4.
    BuildFileMenu();
    BuildContentMenus();
    BuildViewAndHelpMenus();
    // The shortcuts work wherever the focus is in the window; the texts after the tab show them.
    for (QAction* action : window_.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) action->setShortcutContext(Qt::WindowShortcut);
    }
}

// The object name is what later lookups search for, so it must be unique among the window's
// actions. With the window as context, the connection ends when the window is destroyed. A handler
// may take the checked state or leave it out.
template <typename Handler>
QAction* WindowMenus::Add(QMenu* menu, int command, Handler handler) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(IdName(command));
    QObject::connect(action, &QAction::triggered, &window_, handler);
    return action;
}

// The handlers capture the local reference run, which binds to the MenuCommands object itself and
// so still works after this method has returned.
void WindowMenus::BuildFileMenu() {
    MenuCommands& run = commands_;
    fileMenu_ = window_.menuBar()->addMenu(QStringLiteral("File"));
    Add(fileMenu_, command::kOpenTask, [&run] { run.OpenTask(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Add(fileMenu_, command::kSaveTask, [&run] { run.SaveTask(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Add(fileMenu_, command::kSaveTaskAs, [&run] { run.SaveTaskAs(); });
    recentMenu_ = fileMenu_->addMenu(QStringLiteral("Recent"));
    recentSeparator_ = recentMenu_->addSeparator();
    Add(recentMenu_, command::kClearRecent, [&run] { run.ClearRecent(); });
    Add(recentMenu_, command::kDeactivateRecent, [&run](bool checked) {
        run.SetRecentDeactivated(checked);
    })->setCheckable(true);
    fileMenu_->addSeparator();
    Add(fileMenu_, command::kViewLog, [&run] { run.ViewLog(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Add(fileMenu_, command::kViewErrorLog, [&run] {
        run.ViewErrorLog();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Add(fileMenu_, command::kArchiveLog, [&run](bool checked) { run.SetArchiveLog(checked); })->setCheckable(true);
    Add(fileMenu_, command::kEnableLog, [&run](bool checked) { run.SetEnableLog(checked); })->setCheckable(true);
    Add(fileMenu_, command::kClearLog, [&run] { run.ClearLog(); });
    Add(fileMenu_, command::kOpenLogFolder, [&run] { run.OpenLogFolder(); });
    fileMenu_->addSeparator();
    Add(fileMenu_, command::kQuit, [&run] { run.Quit(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void WindowMenus::BuildContentMenus() {
    // Both helpers return the handler to connect. Side and command are copied into it, while the
    // title is worked out at the click and so follows a language chosen since.
    const auto open = [this](CaptionSide side, int command) {
        return [this, side, command] { commands_.OpenContent(side, ContentDialogTitle(side, command)); };
    };
    const auto save = [this](CaptionSide side, int command) {
        return [this, side, command] { commands_.SaveContent(side, ContentDialogTitle(side, command)); };
    };
    sourceContentMenu_ = window_.menuBar()->addMenu(QStringLiteral("Source folder content"));
    Add(sourceContentMenu_, command::kOpenSourceContent, open(CaptionSide::Source, command::kOpenSourceContent))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    Add(sourceContentMenu_, command::kSaveSourceContent, save(CaptionSide::Source, command::kSaveSourceContent))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    destinationContentMenu_ = window_.menuBar()->addMenu(QStringLiteral("Destination folder content"));
    Add(destinationContentMenu_, command::kOpenDestinationContent,
        open(CaptionSide::Destination, command::kOpenDestinationContent))
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    Add(destinationContentMenu_, command::kSaveDestinationContent,
        save(CaptionSide::Destination, command::kSaveDestinationContent))
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
}

void WindowMenus::BuildViewAndHelpMenus() {
    DialogCommands& dialogs = dialogs_;
    viewMenu_ = window_.menuBar()->addMenu(QStringLiteral("View"));
    Add(viewMenu_, command::kFolderLists, [this](bool checked) {
        commands_.SetFolderListsShown(checked);
    })->setCheckable(true);
    Add(viewMenu_, command::kOptions, [&dialogs] { dialogs.OpenOptions(); });
    Add(viewMenu_, command::kLanguage, [&dialogs] { dialogs.OpenLanguage(); });

    helpMenu_ = window_.menuBar()->addMenu(QStringLiteral("?"));
    Add(helpMenu_, command::kHelp, [&dialogs] { dialogs.OpenHelp(); })->setShortcut(QKeySequence(Qt::Key_F1));
    Add(helpMenu_, command::kLicense, [&dialogs] { dialogs.OpenLicense(); });
    Add(helpMenu_, command::kReadMe, [&dialogs] { dialogs.OpenReadMe(); });
    Add(helpMenu_, command::kCheckForUpdate, [&dialogs] { dialogs.OpenUpdatePage(); });
    helpMenu_->addSeparator();
    Add(helpMenu_, command::kInfo, [&dialogs] { dialogs.OpenAbout(); });
}

// Gives null for a command that was removed. The check mark methods below use the result untested,
// so their four commands must stay in the menus.
QAction* WindowMenus::Command(int command) const {
    return window_.findChild<QAction*>(IdName(command));
}

void WindowMenus::RemoveCommands(const std::vector<int>& commands) {
    for (const int command : commands) {
        // Deleting a QAction also takes it out of its menu. A number without an action is passed
        // over.
        if (QAction* action = window_.findChild<QAction*>(QString::number(command))) delete action;
    }
}

void WindowMenus::ReadChecks(ProgramModel& model) const {
    model.EnableLog = Command(command::kEnableLog)->isChecked();
    model.ArchiveLog = Command(command::kArchiveLog)->isChecked();
    model.FolderListsShown = Command(command::kFolderLists)->isChecked();
    model.Recent.SetDeactivated(Command(command::kDeactivateRecent)->isChecked());
}

// setChecked does not emit triggered, the signal the handlers are connected to, so showing the
// model's values does not run the commands.
void WindowMenus::ShowChecks(const ProgramModel& model) {
    Command(command::kEnableLog)->setChecked(model.EnableLog);
    Command(command::kArchiveLog)->setChecked(model.ArchiveLog);
    Command(command::kDeactivateRecent)->setChecked(model.Recent.Deactivated());
}

void WindowMenus::ShowFolderListsChecked(bool shown) {
    Command(command::kFolderLists)->setChecked(shown);
}

void WindowMenus::ShowRecent(const std::vector<std::string>& entries) {
    for (QAction* action : recentMenu_->actions()) {
        // The separator has no name, which toInt reads as 0. The fixed commands must keep numbers
        // below kFirstCommand or they would be removed here too.
        if (action->objectName().toInt() >= RecentTasks::kFirstCommand) {
            recentMenu_->removeAction(action);
            // Deferred deletion keeps the entry valid should this call come from its own triggered
            // signal.
            action->deleteLater();
        }
    }
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const QString path = FromUtf8(entries[position]);
        auto* action = new QAction(path, recentMenu_);
        action->setObjectName(QString::number(RecentTasks::kFirstCommand + static_cast<int>(position)));
        QObject::connect(action, &QAction::triggered, &window_, [this, path] { commands_.OpenRecent(path); });
        // Inserting before the same separator keeps the list's order: two paths get kFirstCommand
        // and kFirstCommand + 1, and the menu reads first, second, separator, fixed commands.
        recentMenu_->insertAction(recentSeparator_, action);
    }
}

void WindowMenus::SetLocked(bool locked) {
    for (QMenu* menu : {fileMenu_, sourceContentMenu_, destinationContentMenu_, viewMenu_}) {
        menu->menuAction()->setEnabled(!locked);
        // A disabled action does not answer its shortcut either. Unlocking enables every entry, so
        // one disabled for another reason would not stay so.
        for (QAction* action : menu->actions()) action->setEnabled(!locked);
        if (menu == fileMenu_) {
            // The File menu's actions include the entry that opens Recent but not what is inside
            // it.
            for (QAction* action : recentMenu_->actions()) action->setEnabled(!locked);
        }
    }
}

// The result tells whether the target belongs to the menus, not whether a text was set: a position
// out of range or a removed command still gives true.
bool WindowMenus::ApplyText(const InterfaceTextTarget& target, const QString& text) {
    switch (target.Kind) {
        case TextTarget::MenuBarEntry: {
            const QList<QAction*> entries = window_.menuBar()->actions();
            if (target.Number >= 0 && target.Number < entries.size()) entries[target.Number]->setText(text);
            return true;
        }
        case TextTarget::FileMenuEntry:
            // "Recent" is the fourth entry of the File menu; its submenu stays.
            if (target.Number == 3) recentMenu_->menuAction()->setText(text);
            return true;
        case TextTarget::MenuCommand:
        case TextTarget::CheckedMenuCommand:
            // The check mark is the action's own state; a new text leaves it alone. Commands
            // removed at start-up are no longer found.
            if (QAction* action = window_.findChild<QAction*>(QString::number(target.Number))) action->setText(text);
            return true;
        default:
            return false;
    }
}

QString WindowMenus::ContentDialogTitle(CaptionSide side, int command) const {
    const QMenu* menu = side == CaptionSide::Source ? sourceContentMenu_ : destinationContentMenu_;
    QString action = Command(command) != nullptr ? Command(command)->text() : QString();
    // A text such as "&Open...\tCtrl+Alt+O" loses the part after the tab, then the mnemonic sign
    // and last the dots, which leaves "Open". The final trim serves texts with a space before the
    // dots.
    action = action.section(u'\t', 0, 0).remove(u'&').trimmed();
    while (action.endsWith(u'.') || action.endsWith(QChar(0x2026))) action.chop(1);
    return menu->title().remove(u'&').trimmed() + QStringLiteral(": ") + action.trimmed();
}

}  // namespace vantro::window
