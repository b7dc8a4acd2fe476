/*
 * Ties interface text keys to the places in the windows that show them. Three tables, one per
 * form, are built at compile time by small helper functions and never change afterwards, so they
 * need no set-up and no locking. InterfaceTextTargets picks the table for a form, and the window
 * walks its rows, fetching the text for the key and applying it according to the row's kind,
 * number and index. For menu commands the fetched text still holds the shortcut, which
 * SplitMenuText separates from the label.
 */
#include "ui/interface_text_targets.h"

#include <array>

#include "ui/resource_numbers.h"

namespace vantro::ui {

namespace {

namespace control = ui::control;
namespace command = ui::command;

// Takes just the key and the command number and works out the kind itself, so a table row cannot
// disagree with the list of checked commands below. The index has no meaning for a menu command
// and stays 0.
constexpr InterfaceTextTarget Menu(std::string_view key, int number) {
    // These four commands carry a check mark. A new command with a check mark has to be added
    // here, since otherwise its row gets the plain kind and the window is not told to preserve the
    // mark. For example, kEnableLog gives CheckedMenuCommand, while kOpenTask gives MenuCommand.
    const bool checked = number == command::kEnableLog || number == command::kArchiveLog ||
                         number == command::kDeactivateRecent || number == command::kFolderLists;
    return {key, checked ? TextTarget::CheckedMenuCommand : TextTarget::MenuCommand, number, 0};
}

// General row builder for the kinds that Menu and Message do not cover. What number means depends
// on kind: a position for menu bar and File menu entries, a control number for controls, tool
// tips, combo boxes and list columns. A window title needs neither value, so both default to 0.
constexpr InterfaceTextTarget Target(std::string_view key, TextTarget kind, int number = 0, int index = 0) {
    return {key, kind, number, index};
}

// A message has no fixed place in a window, so number and index are 0 and must not be read as a
// position or a control.
constexpr InterfaceTextTarget Message(std::string_view key) {
    return {key, TextTarget::Message, 0, 0};
}

// A key may repeat: m_BTNClear has four rows because four buttons share one tool tip. The reverse
// also occurs: m_CBBDate0 to m_CBBDate2 all name the one combo box kDateMode, without an index,
// because the box is rebuilt as a whole. Menu bar and File menu rows go by position, so inserting
// or moving a menu means renumbering them. The list column keys and indexes must match the caption
// keys and column order in list_columns.cpp. The array size is deduced, so adding a row needs no
// count.
constexpr auto kMainWindow = std::to_array<InterfaceTextTarget>({
    Target("FrmMain.MenFile", TextTarget::MenuBarEntry, 0),
    Menu("FrmMain.MenOpen", command::kOpenTask),
    Menu("FrmMain.MenSave", command::kSaveTask),
    Menu("FrmMain.MenSaveAs", command::kSaveTaskAs),
    Menu("FrmMain.MenLog", command::kViewLog),
    Menu("FrmMain.MenErrorLog", command::kViewErrorLog),
    Menu("FrmMain.MenEnableLog", command::kEnableLog),
    Menu("FrmMain.MenArchiveLog", command::kArchiveLog),
    Menu("FrmMain.MenClearLog", command::kClearLog),
    Menu("FrmMain.MenOpenLogFolder", command::kOpenLogFolder),
    Menu("FrmMain.MenClear", command::kClearRecent),
    Menu("FrmMain.MenDeactivate", command::kDeactivateRecent),
    Menu("FrmMain.MenClose", command::kQuit),
    Target("FrmMain.MenRecent", TextTarget::FileMenuEntry, 3),
    Target("FrmMain.MenMasterContent", TextTarget::MenuBarEntry, 1),
    Menu("FrmMain.MenOpenMaster", command::kOpenSourceContent),
    Menu("FrmMain.MenSaveMaster", command::kSaveSourceContent),
    Target("FrmMain.MenSlaveContent", TextTarget::MenuBarEntry, 2),
    Menu("FrmMain.MenOpenSlave", command::kOpenDestinationContent),
    Menu("FrmMain.MenSaveSlave", command::kSaveDestinationContent),
    Target("FrmMain.MenView", TextTarget::MenuBarEntry, 3),
    Menu("FrmMain.MenOptions", command::kOptions),
    Menu("FrmMain.MenFolderLists", command::kFolderLists),
    Menu("FrmMain.MenLanguage", command::kLanguage),
    Menu("FrmMain.MenHelp", command::kHelp),
    Menu("FrmMain.MenInfo", command::kInfo),
    Menu("FrmMain.MenLicense", command::kLicense),
    Menu("FrmMain.MenReadMe", command::kReadMe),
    Menu("FrmMain.MenCheckUpdate", command::kCheckForUpdate),
    Target("FrmMain.m_LISMaster0", TextTarget::ListColumn, control::kSourceCatalogue, 0),
    Target("FrmMain.m_LISMaster1", TextTarget::ListColumn, control::kSourceCatalogue, 1),
    Target("FrmMain.m_LISMaster2", TextTarget::ListColumn, control::kSourceCatalogue, 2),
    Target("FrmMain.m_BTNClear", TextTarget::ToolTip, control::kDestinationClearHistory),
    Target("FrmMain.m_BTNClear", TextTarget::ToolTip, control::kDestinationClearList),
    Target("FrmMain.m_BTNClear", TextTarget::ToolTip, control::kSourceClearHistory),
    Target("FrmMain.m_BTNClear", TextTarget::ToolTip, control::kSourceClearList),
    Target("FrmMain.m_BTNAddMasterFolders", TextTarget::ToolTip, control::kSourceAddFolder),
    Target("FrmMain.m_BTNAddMasterFolders", TextTarget::ToolTip, control::kDestinationAddFolder),
    Target("FrmMain.m_BTNRemoveMasterFolders", TextTarget::ToolTip, control::kSourceRemoveFolders),
    Target("FrmMain.m_BTNRemoveMasterFolders", TextTarget::ToolTip, control::kDestinationRemoveFolders),
    Target("FrmMain.m_LISSlave0", TextTarget::ListColumn, control::kDestinationCatalogue, 0),
    Target("FrmMain.m_LISSlave1", TextTarget::ListColumn, control::kDestinationCatalogue, 1),
    Target("FrmMain.m_LISSlave2", TextTarget::ListColumn, control::kDestinationCatalogue, 2),
    Target("FrmMain.m_CHKAddMaster", TextTarget::ControlText, control::kAddMaster),
    Target("FrmMain.m_CHKCheckSize", TextTarget::ControlText, control::kCheckSize),
    Target("FrmMain.m_CHKCheckDate", TextTarget::ControlText, control::kCheckDate),
    Target("FrmMain.m_CBBDate0", TextTarget::ComboEntries, control::kDateMode),
    Target("FrmMain.m_CBBDate1", TextTarget::ComboEntries, control::kDateMode),
    Target("FrmMain.m_CBBDate2", TextTarget::ComboEntries, control::kDateMode),
    Target("FrmMain.m_CHKCheckContent", TextTarget::ControlText, control::kCheckContent),
    Target("FrmMain.m_CHKRemoveSlave", TextTarget::ControlText, control::kRemoveSlave),
    Target("FrmMain.m_CHKEmptyFolders", TextTarget::ControlText, control::kEmptyFolders),
    Target("FrmMain.m_CHKAskOperation", TextTarget::ControlText, control::kAskOperation),
    Target("FrmMain.m_LBLEndAction", TextTarget::ControlText, control::kEndActionLabel),
    Target("FrmMain.m_CBBEndAction0", TextTarget::ComboEntries, control::kEndAction),
    Target("FrmMain.m_CBBEndAction1", TextTarget::ComboEntries, control::kEndAction),
    Target("FrmMain.m_CBBEndAction2", TextTarget::ComboEntries, control::kEndAction),
    Target("FrmMain.m_BTNStop", TextTarget::ControlText, control::kStop),
    Target("FrmMain.m_BTNAnalyze", TextTarget::ControlText, control::kAnalyze),
    Target("FrmMain.m_BTNCheck", TextTarget::ControlText, control::kCheckAgain),
    Target("FrmMain.m_BTNExecute", TextTarget::ControlText, control::kExecute),
    Target("FrmMain.m_BTNSynchronize", TextTarget::ControlText, control::kSynchronize),
    // The side captions also name the folder controls in their tips; after a scan the engine writes
    // the caption with the item count.
    Target("FrmMain.m_LBLMaster", TextTarget::ControlText, control::kSourceCaption),
    Target("FrmMain.m_LBLMaster", TextTarget::ToolTip, control::kSourceBrowse),
    Target("FrmMain.m_LBLMaster", TextTarget::ToolTip, control::kSourceFolder),
    Target("FrmMain.m_LBLSlave", TextTarget::ControlText, control::kDestinationCaption),
    Target("FrmMain.m_LBLSlave", TextTarget::ToolTip, control::kDestinationBrowse),
    Target("FrmMain.m_LBLSlave", TextTarget::ToolTip, control::kDestinationFolder),
    Message("FrmMain.m_acMItems"),
    Message("FrmMain.m_acMRptTotal"),
    Message("FrmMain.m_acMRptMaster"),
    Message("FrmMain.m_acMRptSlave"),
    Message("FrmMain.m_acMRptBtnOK"),
    Message("FrmMain.m_acMDeleteConfirm"),
    Message("FrmMain.m_acMCopyConfirm"),
    Message("FrmMain.m_acMNoMaster"),
    Message("FrmMain.m_acMNoSlave"),
    Message("FrmMain.m_acMIdentical"),
    Message("FrmMain.m_acMSameFolder"),
    Message("FrmMain.m_acMScanningMaster"),
    Message("FrmMain.m_acMScanningSlave"),
    Message("FrmMain.m_acMCheckingMaster"),
    Message("FrmMain.m_acMCheckingSlave"),
    Message("FrmMain.m_acMCopyingMaster"),
    Message("FrmMain.m_acMDeletingSlave"),
    Message("FrmMain.m_acMSelectMaster"),
    Message("FrmMain.m_acMSelectSlave"),
    Message("FrmMain.m_acMOpenFileDlg"),
    Message("FrmMain.m_acMSaveFileDlg"),
    Message("FrmMain.m_acMContentFileDlg"),
    Message("FrmMain.m_acMFolderExists"),
    Message("FrmMain.m_acMAnalyzeDone"),
    Message("FrmMain.m_acMAnalyzeStopped"),
    Message("FrmMain.m_acMAttributesOnly"),
    Message("FrmMain.m_acMSynchronizationDone"),
    Message("FrmMain.m_acMSynchronizationStopped"),
    Message("FrmMain.m_acMSynchronizationFailed"),
    Message("FrmMain.m_acMAnalyzeSummary"),
    Message("FrmMain.m_acMYes"),
    Message("FrmMain.m_acMYesToAll"),
    Message("FrmMain.m_acMNo"),
    Message("FrmMain.m_acMCancel"),
    Message("FrmMain.m_acMConfirm"),
});

// This array shares its name with command::kOptions, the menu command number used in the main
// window's table, so that one must stay qualified. One key, m_BTNNameReset, serves as the tool tip
// of four reset buttons, each with its own row. The OK and Cancel rows use the same control
// numbers as the Language dialog, so a number identifies a control only together with its form.
constexpr auto kOptions = std::to_array<InterfaceTextTarget>({
    Target("FrmOptions.Caption", TextTarget::WindowTitle),
    Target("FrmOptions.m_LBLName", TextTarget::ControlText, control::kOptionsNameLabel),
    Target("FrmOptions.m_BTNNameReset", TextTarget::ToolTip, control::kOptionsResetName),
    Target("FrmOptions.m_BTNNameReset", TextTarget::ToolTip, control::kOptionsResetExtension),
    Target("FrmOptions.m_BTNNameReset", TextTarget::ToolTip, control::kOptionsResetFont),
    Target("FrmOptions.m_BTNNameReset", TextTarget::ToolTip, control::kOptionsResetCopyBuffer),
    Target("FrmOptions.m_LBLExtension", TextTarget::ControlText, control::kOptionsExtensionLabel),
    Target("FrmOptions.m_CHKIgnoreWriteProtect", TextTarget::ControlText, control::kOptionsIgnoreWriteProtect),
    Target("FrmOptions.m_CHKRecycle", TextTarget::ControlText, control::kOptionsRecycle),
    Target("FrmOptions.m_CHKAutoDest", TextTarget::ControlText, control::kOptionsAutoDest),
    Target("FrmOptions.m_CHKCopyNoWindows", TextTarget::ControlText, control::kOptionsCopyNoWindows),
    Target("FrmOptions.m_LBLCopyBuffer", TextTarget::ControlText, control::kOptionsCopyBufferLabel),
    Target("FrmOptions.m_CHKCopyFirst", TextTarget::ControlText, control::kOptionsCopyFirst),
    Target("FrmOptions.m_LBLCompareMethod", TextTarget::ControlText, control::kOptionsCompareMethodLabel),
    Target("FrmOptions.m_CHKShowReport", TextTarget::ControlText, control::kOptionsShowReport),
    Target("FrmOptions.m_CHKSkipHidden", TextTarget::ControlText, control::kOptionsSkipHidden),
    Target("FrmOptions.m_CHKLogChangesOnly", TextTarget::ControlText, control::kOptionsLogChangesOnly),
    Target("FrmOptions.m_CHKKeepAttributes", TextTarget::ControlText, control::kOptionsKeepAttributes),
    Target("FrmOptions.m_CHKKeepHardLinks", TextTarget::ControlText, control::kOptionsKeepHardLinks),
    Target("FrmOptions.m_CHKKeepXattrs", TextTarget::ControlText, control::kOptionsKeepXattrs),
    Target("FrmOptions.m_LBLExclude", TextTarget::ControlText, control::kOptionsExcludeLabel),
    Target("FrmOptions.m_LBLFont", TextTarget::ControlText, control::kOptionsFontLabel),
    Target("FrmOptions.m_BTNOk", TextTarget::ControlText, control::kDialogOk),
    Target("FrmOptions.m_BTNCancel", TextTarget::ControlText, control::kDialogCancel),
});

// OK and Cancel have keys of their own here although the control numbers are shared with the
// Options dialog, so a language file can word them differently in each dialog.
constexpr auto kLanguage = std::to_array<InterfaceTextTarget>({
    Target("FrmLanguage.Caption", TextTarget::WindowTitle),
    Target("FrmLanguage.m_LBLCurrentLanguage", TextTarget::ControlText, control::kLanguageCurrentLabel),
    Target("FrmLanguage.m_BTNOk", TextTarget::ControlText, control::kDialogOk),
    Target("FrmLanguage.m_BTNCancel", TextTarget::ControlText, control::kDialogCancel),
});

}  // namespace

// The span points into a table with static lifetime, as do the keys in its rows, so the caller may
// keep both for as long as the program runs. The tables differ in length, which is why a span is
// returned and not an array reference.
std::span<const InterfaceTextTarget> InterfaceTextTargets(TextForm form) {
    // There is no default case on purpose of checking: a compiler that warns about unhandled
    // enumerators can then point here when a form is added.
    switch (form) {
        case TextForm::MainWindow:
            return kMainWindow;
        case TextForm::Options:
            return kOptions;
        case TextForm::Language:
            return kLanguage;
    }
    // Reached only with a value outside the enumerators; the empty span makes a loop over the rows
    // do nothing.
    return {};
}

// Both parts are views into the caller's text and no characters are copied, so that text must
// outlive the result. LanguageCatalogue::Text returns a string by value, so its result has to be
// stored in a variable before it is split if the parts are used after that statement.
MenuText SplitMenuText(std::string_view text) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return {text, {}};
    // Only the first tab splits, so a later one stays in the key text. In "Save\tCtrl+S" the tab
    // is at 4, giving characters 0 to 3 and everything from 5 on. With the tab as the last
    // character, tab + 1 equals the size, which substr accepts, and the key text is empty.
    return {text.substr(0, tab), text.substr(tab + 1)};
}

}  // namespace vantro::ui
