#pragma once

#include <span>
#include <string_view>

namespace vantro::ui {

// Which window a text belongs to: the main window applies its texts at start-up and after a language
// change; the Options and Language dialogs apply theirs when they open.
enum class TextForm { MainWindow, Options, Language };

// What a text is applied to; Number and Index say which one.
enum class TextTarget {
    MenuBarEntry,        // Number: position in the menu bar (File 0, source content 1, destination content 2, View 3)
    FileMenuEntry,       // Number: position in the File menu ("Recent" is 3); its submenu stays
    MenuCommand,         // Number: command; the text holds "\t" and the key name (SplitMenuText)
    CheckedMenuCommand,  // as MenuCommand, for a command with a check mark that must survive the change
    ListColumn,          // Number: catalogue list 1000 / 1001; Index: column 0..2 (CatalogueColumns)
    ToolTip,             // Number: control that shows the text as its tool tip
    ControlText,         // Number: check box, button or label whose text it is
    ComboEntries,        // Number: combo box 1044 / 1046, rebuilt whole (DateModeEntries, EndActionEntries)
    WindowTitle,         // the dialog's title
    Message,             // used by the program when needed (message boxes, status line, formats)
};

struct InterfaceTextTarget {
    std::string_view Key;
    TextTarget Kind;
    int Number = 0;
    int Index = 0;
};

// Every target of a form's texts, in the order the texts are applied. A key with several targets has
// a row per target; every key of the form appears at least once. The window iterates the rows and
// sets Text(Key) on each target; commands it removed at start-up (MenuCommandsToRemove) it skips.
// The main window's list-column rows leave the folder lists' single column (empty caption, width
// kFolderListColumnWidth) to the window.
[[nodiscard]] std::span<const InterfaceTextTarget> InterfaceTextTargets(TextForm form);

// A menu text split at its tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O"; without a tab the key
// text is empty.
struct MenuText {
    std::string_view Label;
    std::string_view KeyText;
};
[[nodiscard]] MenuText SplitMenuText(std::string_view text);

}  // namespace vantro::ui
