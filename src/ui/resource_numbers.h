/*
 * Gives each control and menu command a fixed integer, with controls and commands in separate
 * namespaces. Widgets and actions are looked up by these numbers written as text, so a changed
 * value changes what a lookup finds. The enums in control_ids.h repeat the main window's numbers
 * and must be changed together with them.
 */
#pragma once

// The numbers that name the main window's controls and menu commands, and the dialogs' controls:
// the program's only list of them. The window gives each widget its number as objectName, so the
// tests and the interface-text table (interface_text_targets.cpp) find it by number.
namespace vantro::ui {

namespace control {
// Main window: labels and captions.
inline constexpr int kSourceCaption = 1003;
inline constexpr int kDestinationCaption = 1004;
inline constexpr int kSourceCounter = 1034;
inline constexpr int kDestinationCounter = 1036;
inline constexpr int kEndActionLabel = 1023;
inline constexpr int kStatusLine = 1009;
inline constexpr int kElapsedTime = 1057;
inline constexpr int kProgressBar = 1015;
inline constexpr int kBackgroundPanel = 1060;
// Folder controls, source side then destination side.
inline constexpr int kSourceBrowse = 1007;
// A destination number cannot be computed from its source one: the browse buttons are 1 apart, the
// history buttons 2 and the add buttons 7 (1049 and 1056).
inline constexpr int kDestinationBrowse = 1008;
inline constexpr int kSourceFolder = 1025;
inline constexpr int kDestinationFolder = 1026;
inline constexpr int kSourceClearHistory = 1038;
inline constexpr int kDestinationClearHistory = 1040;
inline constexpr int kSourceFolderList = 1058;
inline constexpr int kDestinationFolderList = 1059;
inline constexpr int kSourceAddFolder = 1049;
inline constexpr int kDestinationAddFolder = 1056;
inline constexpr int kSourceRemoveFolders = 1047;
inline constexpr int kDestinationRemoveFolders = 1053;
inline constexpr int kSourceClearList = 1042;
inline constexpr int kDestinationClearList = 1051;
// Catalogue lists.
inline constexpr int kSourceCatalogue = 1000;
inline constexpr int kDestinationCatalogue = 1001;
// Option rows.
inline constexpr int kAddMaster = 1011;
// The numbers do not follow the screen order: the row that starts with 1013 has 1019 in its right
// half.
inline constexpr int kCheckSize = 1013;
inline constexpr int kCheckDate = 1016;
inline constexpr int kDateMode = 1044;
inline constexpr int kCheckContent = 1090;
inline constexpr int kRemoveSlave = 1012;
inline constexpr int kEmptyFolders = 1019;
inline constexpr int kAskOperation = 1028;
inline constexpr int kEndAction = 1046;
// Job buttons.
inline constexpr int kStop = 1010;
inline constexpr int kAnalyze = 1002;
inline constexpr int kCheckAgain = 1014;
inline constexpr int kExecute = 1024;
inline constexpr int kSynchronize = 1030;

// Dialog buttons shared by the Options and Language dialogs.
inline constexpr int kDialogOk = 1;
// Both dialogs use 1 and 2, so a search by number has to start at the dialog concerned; from a
// common ancestor it could find the other one's button.
inline constexpr int kDialogCancel = 2;
// Options dialog.
inline constexpr int kOptionsNameLabel = 1071;
inline constexpr int kOptionsExtensionLabel = 1073;
inline constexpr int kOptionsFontLabel = 1075;
inline constexpr int kOptionsResetName = 1082;
inline constexpr int kOptionsResetExtension = 1083;
inline constexpr int kOptionsResetFont = 1077;
inline constexpr int kOptionsResetCopyBuffer = 1087;
// OptionsControlNumber hands out the numbers of the fields, not those of their labels or reset
// buttons. It uses 0 for "not in the dialog", so no control may take 0.
inline constexpr int kOptionsName = 1072;
inline constexpr int kOptionsExtension = 1074;
inline constexpr int kOptionsFont = 1076;
inline constexpr int kOptionsBackground = 1078;
inline constexpr int kOptionsCopyBuffer = 1086;
inline constexpr int kOptionsCompareMethod = 1089;
// This number lies between two of the main window's (1047 and 1049), so a gap in one group is not
// necessarily free; check the whole list before adding a number.
inline constexpr int kOptionsIgnoreWriteProtect = 1048;
inline constexpr int kOptionsRecycle = 1079;
inline constexpr int kOptionsAutoDest = 1080;
inline constexpr int kOptionsCopyNoWindows = 1081;
inline constexpr int kOptionsCopyBufferLabel = 1085;
inline constexpr int kOptionsCopyFirst = 1084;
inline constexpr int kOptionsCompareMethodLabel = 1088;
// Another option among the main window's numbers, right after kCheckDate (1016).
inline constexpr int kOptionsShowReport = 1017;
inline constexpr int kOptionsSkipHidden = 1101;
inline constexpr int kOptionsExcludeLabel = 1102;
inline constexpr int kOptionsExclude = 1103;  // multi-line, one pattern a line
inline constexpr int kOptionsLogChangesOnly = 1104;
inline constexpr int kOptionsKeepAttributes = 1105;
inline constexpr int kOptionsKeepHardLinks = 1106;
inline constexpr int kOptionsKeepXattrs = 1107;
// Result summary window.
inline constexpr int kSummaryTotal = 1018;
inline constexpr int kSummaryAddCaption = 1021;
inline constexpr int kSummaryAddList = 1022;
// Here the list (1005) comes before its caption (1006), the reverse of the add pair, where the
// caption is 1021 and the list 1022.
inline constexpr int kSummaryDeleteCaption = 1006;
inline constexpr int kSummaryDeleteList = 1005;
// Language dialog.
inline constexpr int kLanguageCurrentLabel = 1095;
inline constexpr int kLanguageChoice = 1096;
}  // namespace control

namespace command {
// MainWindow::Command finds an action by its number as text, so two commands sharing one number
// could not be told apart there.
inline constexpr int kOpenTask = 32771;
inline constexpr int kSaveTask = 32772;
inline constexpr int kSaveTaskAs = 32784;
// First and last are the ends of a range; with both counted it has 57630 - 57616 + 1 = 15 numbers.
// New commands must stay out of it.
inline constexpr int kFirstRecentTask = 57616;
inline constexpr int kLastRecentTask = 57630;
inline constexpr int kClearRecent = 32782;
inline constexpr int kDeactivateRecent = 32781;
inline constexpr int kViewLog = 32773;
inline constexpr int kViewErrorLog = 32786;
inline constexpr int kArchiveLog = 32793;
inline constexpr int kEnableLog = 32789;
inline constexpr int kClearLog = 32790;
inline constexpr int kOpenLogFolder = 32796;
inline constexpr int kQuit = 32785;
inline constexpr int kOpenSourceContent = 32776;
inline constexpr int kSaveSourceContent = 32777;
inline constexpr int kOpenDestinationContent = 32778;
inline constexpr int kSaveDestinationContent = 32779;
inline constexpr int kFolderLists = 32792;
inline constexpr int kOptions = 32791;
inline constexpr int kLanguage = 32795;
inline constexpr int kHelp = 32774;
// This command and the next two are the ones MenuCommandsToRemove can return.
inline constexpr int kLicense = 32788;
inline constexpr int kReadMe = 32787;
inline constexpr int kCheckForUpdate = 32794;
inline constexpr int kInfo = 32775;
}  // namespace command

}  // namespace vantro::ui
