/*
 * Keeps the English interface texts in one constant table and answers from it by key or as a whole
 * list. It also reduces a text to the sequence of its printf-style placeholders, so that a
 * translation can be checked against its original without regard to the words around them. Lookups
 * hand out views into string literals, which live as long as the program, while a signature is
 * built anew as a string of its own. The functions need no order of calls, and the table never
 * changes.
 */
#include "engine/text_lookup.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantro::engine {

namespace {

// Every interface text with its English default, in the order of the catalogue.
constexpr std::array<std::pair<std::string_view, std::string_view>, 119> kEnglishTexts{{
    {"FrmMain.MenFile", "File"},
    {"FrmMain.MenOpen", "Open\tCtrl+O"},
    {"FrmMain.MenSave", "Save\tCtrl+S"},
    {"FrmMain.MenSaveAs", "Save as ..."},
    {"FrmMain.MenLog", "View log file\tCtrl+L"},
    {"FrmMain.MenErrorLog", "View error log file\tCtrl+E"},
    {"FrmMain.MenEnableLog", "Enable log"},
    {"FrmMain.MenArchiveLog", "Archive log"},
    {"FrmMain.MenClearLog", "Clear log"},
    {"FrmMain.MenOpenLogFolder", "Open log folder"},
    {"FrmMain.MenClear", "Clear"},
    {"FrmMain.MenDeactivate", "Deactivate"},
    {"FrmMain.MenClose", "Quit\tCtrl+Q"},
    {"FrmMain.MenRecent", "Recent"},
    {"FrmMain.MenMasterContent", "Source folder content"},
    {"FrmMain.MenOpenMaster", "Open\tCtrl+Alt+O"},
    {"FrmMain.MenSaveMaster", "Save as\tCtrl+Alt+S"},
    {"FrmMain.MenSlaveContent", "Destination folder content"},
    {"FrmMain.MenOpenSlave", "Open\tAlt+O"},
    {"FrmMain.MenSaveSlave", "Save as\tAlt+S"},
    {"FrmMain.MenView", "View"},
    {"FrmMain.MenOptions", "Options"},
    {"FrmMain.MenFolderLists", "Folder lists"},
    {"FrmMain.MenLanguage", "Language"},
    {"FrmMain.MenHelp", "Help\tF1"},
    {"FrmMain.MenInfo", "Info"},
    {"FrmMain.MenLicense", "License"},
    {"FrmMain.MenReadMe", "Changes"},
    {"FrmMain.MenCheckUpdate", "Check for update"},
    {"FrmMain.m_LISMaster0", "Filename"},
    {"FrmMain.m_LISMaster1", "Size"},
    {"FrmMain.m_LISMaster2", "Date"},
    {"FrmMain.m_BTNClear", "Clear list"},
    {"FrmMain.m_BTNAddMasterFolders", "Add folder to list"},
    {"FrmMain.m_BTNRemoveMasterFolders", "Remove selected folders from list"},
    {"FrmMain.m_LISSlave0", "Filename"},
    {"FrmMain.m_LISSlave1", "Size"},
    {"FrmMain.m_LISSlave2", "Date"},
    {"FrmMain.m_CHKAddMaster", "Add missing files to destination folder"},
    {"FrmMain.m_CHKCheckSize", "Replace files in destination folder with different size"},
    {"FrmMain.m_CHKCheckDate", "Replace files with different date"},
    {"FrmMain.m_CBBDate0", "newer"},
    {"FrmMain.m_CBBDate1", "older"},
    {"FrmMain.m_CBBDate2", "any"},
    {"FrmMain.m_CHKCheckContent", "Replace files with different content"},
    {"FrmMain.m_CHKRemoveSlave", "Remove files, that are not in source folder"},
    {"FrmMain.m_CHKEmptyFolders", "Include empty folders"},
    {"FrmMain.m_CHKAskOperation", "Confirm file operations"},
    {"FrmMain.m_LBLEndAction", "After processing:"},
    {"FrmMain.m_CBBEndAction0", "Shut down computer"},
    {"FrmMain.m_CBBEndAction1", "Shut down program"},
    {"FrmMain.m_CBBEndAction2", "Do nothing"},
    {"FrmMain.m_BTNStop", "Stop"},
    {"FrmMain.m_BTNAnalyze", "Analyze"},
    {"FrmMain.m_BTNCheck", "Check again"},
    {"FrmMain.m_BTNExecute", "Execute"},
    {"FrmMain.m_BTNSynchronize", "Synchronize"},
    {"FrmMain.m_LBLMaster", "Source folder"},
    {"FrmMain.m_LBLSlave", "Destination folder"},
    {"FrmMain.m_acMItems", "item(s)"},
    {"FrmMain.m_acMRptTotal", "Total amount of file operations pending: %i"},
    {"FrmMain.m_acMRptMaster", "%i file(s) have to be added/updated in destination folder"},
    {"FrmMain.m_acMRptSlave", "%i file(s) have to be deleted from destination folder"},
    {"FrmMain.m_acMRptBtnOK", "OK"},
    {"FrmMain.m_acMDeleteConfirm", "Sure to delete file '%s'?"},
    {"FrmMain.m_acMCopyConfirm", "Sure to copy file '%s'?"},
    {"FrmMain.m_acMNoMaster", "No source folder selected!"},
    {"FrmMain.m_acMNoSlave", "No destination folder selected!"},
    {"FrmMain.m_acMIdentical", "The folder contents are identical (concerning the settings!)"},
    {"FrmMain.m_acMSameFolder", "Source and destination folder are the same"},
    {"FrmMain.m_acMScanningMaster", "Scanning source folder for files"},
    {"FrmMain.m_acMScanningSlave", "Scanning destination folder for files"},
    {"FrmMain.m_acMCheckingMaster", "Checking source folder"},
    {"FrmMain.m_acMCheckingSlave", "Checking destination folder"},
    {"FrmMain.m_acMCopyingMaster", "Copying files from source folder"},
    {"FrmMain.m_acMDeletingSlave", "Deleting files from destination folder"},
    {"FrmMain.m_acMSelectMaster", "Please select source folder"},
    {"FrmMain.m_acMSelectSlave", "Please select destination folder"},
    {"FrmMain.m_acMOpenFileDlg", "Vantro task(*.vtrt)|*.vtrt||"},
    {"FrmMain.m_acMSaveFileDlg", "Vantro task(*.vtrt)|*.vtrt|Vantro task autoexec(*.vtrta)|*.vtrta||"},
    {"FrmMain.m_acMContentFileDlg", "Vantro content(*.vtrc)|*.vtrc||"},
    {"FrmMain.m_acMFolderExists", "Folder '%s' does not exist!"},
    {"FrmMain.m_acMAnalyzeDone", "Analyze done. (%s)"},
    {"FrmMain.m_acMAnalyzeStopped", "Analyze interrupted. (%s)"},
    {"FrmMain.m_acMAttributesOnly", "%i entries differ in attributes only"},
    {"FrmMain.m_acMSynchronizationDone", "Synchronization done. (%s)"},
    {"FrmMain.m_acMSynchronizationStopped", "Synchronization interrupted. (%s)"},
    {"FrmMain.m_acMSynchronizationFailed", "Synchronisierung failed!! Not copied: %i, not deleted: %i (%s)"},
    {"FrmMain.m_acMAnalyzeSummary", "Analyze summary"},
    {"FrmMain.m_acMYes", "Yes"},
    {"FrmMain.m_acMYesToAll", "Yes to all"},
    {"FrmMain.m_acMNo", "No"},
    {"FrmMain.m_acMCancel", "Cancel"},
    {"FrmMain.m_acMConfirm", "Confirmation"},
    {"FrmOptions.Caption", "Options"},
    {"FrmOptions.m_LBLName", "Name"},
    {"FrmOptions.m_BTNNameReset", "Reset"},
    {"FrmOptions.m_LBLExtension", "Extension(s)"},
    {"FrmOptions.m_CHKIgnoreWriteProtect", "Ignore write protection"},
    {"FrmOptions.m_CHKRecycle", "Delete to recycle bin"},
    {"FrmOptions.m_CHKAutoDest", "Change destination folder automatically"},
    {"FrmOptions.m_CHKCopyNoWindows", "Do not use system copy method"},
    {"FrmOptions.m_LBLCopyBuffer", "Copy buffer"},
    {"FrmOptions.m_CHKCopyFirst", "Copy at first"},
    {"FrmOptions.m_LBLCompareMethod", "Vergleichmethode"},
    {"FrmOptions.m_CHKShowReport", "Show report when done"},
    {"FrmOptions.m_CHKSkipHidden", "Skip hidden files (names beginning with \".\")"},
    {"FrmOptions.m_CHKLogChangesOnly", "Log changes only (no lists of the scanned folders)"},
    {"FrmOptions.m_CHKKeepAttributes", "Mirror permissions, owner and times (folder times too)"},
    {"FrmOptions.m_CHKKeepHardLinks", "Mirror hard links"},
    {"FrmOptions.m_CHKKeepXattrs", "Mirror extended attributes and ACLs"},
    {"FrmOptions.m_LBLExclude", "Exclude"},
    {"FrmOptions.m_LBLFont", "Font"},
    {"FrmOptions.m_BTNOk", "OK"},
    {"FrmOptions.m_BTNCancel", "Cancel"},
    {"FrmLanguage.Caption", "Select language"},
    {"FrmLanguage.m_LBLCurrentLanguage", "Current language:"},
    {"FrmLanguage.m_BTNOk", "OK"},
    {"FrmLanguage.m_BTNCancel", "Cancel"},
}};

}  // namespace

// Searches the table from the front and compares keys exactly, case included. No entry has an
// empty text, so an empty result always means that the key is unknown.
std::string_view EnglishDefault(std::string_view key) {
    const auto found = std::find_if(kEnglishTexts.begin(), kEnglishTexts.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    // The view returned for an unknown key is default-made and its data() is null, so test it with
    // empty() before handing the pointer to anything that expects a C string.
    return found == kEnglishTexts.end() ? std::string_view{} : found->second;
}

// Keeps each placeholder as written, with its flags, width and length letters, and drops all other
// text: "Not copied: %i, not deleted: %i (%s)" gives "%i%i%s". Order counts, so swapping the last
// two gives "%i%s%i", a different signature. A text without placeholders gives an empty one.
std::string PlaceholderSignature(std::string_view text) {
    std::string signature;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t end = i + 1;
        // Skips flags, width, precision and length letters; the first character outside this set
        // ends the placeholder, whether or not printf knows it as a conversion. A space is a flag
        // here, so "5% of" yields "% o". The bounds test has to come first, as reading a view at
        // its size is undefined.
        while (end < text.size() &&
               std::string_view("-+ #0123456789.*lhzjtL").find(text[end]) != std::string_view::npos)
            ++end;
        if (end >= text.size()) {
            signature += "%?";  // a dangling "%" matches nothing the program writes
            break;
        }
        // Only two adjacent percent signs are the escape for a literal one, which takes no
        // argument and so leaves no trace in the signature. With anything between them, as in
        // "%5%", the second sign is kept as the conversion character.
        if (text[end] == '%' && end == i + 1) {
            // Moves onto the second sign, which the loop's increment then passes. Otherwise "%%d"
            // would be read as a literal sign's first half followed by a placeholder "%d".
            i = end;
            continue;
        }
        signature += '%';
        // The length comes to end - i, which takes in the conversion character: for "%-5i" at i =
        // 0, end is 3 and the three characters "-5i" follow the sign added above.
        signature.append(text.substr(i + 1, end + 1 - (i + 1)));
        // Continues after the conversion character, so that a percent sign ending one placeholder
        // does not open another.
        i = end;
    }
    return signature;
}

// Compares spelling, not meaning: "%i" and "%d" would take the same argument but do not match. The
// wording around the placeholders and the number of "%%" escapes may differ freely.
bool PlaceholdersMatch(std::string_view translated, std::string_view original) {
    return PlaceholderSignature(translated) == PlaceholderSignature(original);
}

// Gives the table in its own order as a vector that is filled on the first call and shared by all
// later ones, so the reference stays valid between calls.
const std::vector<std::pair<std::string_view, std::string_view>>& AllEnglishTexts() {
    // Only the views are copied, not the characters they point to. A function-local static is
    // initialised once, even when several threads make the first call together.
    static const std::vector<std::pair<std::string_view, std::string_view>> all(kEnglishTexts.begin(),
                                                                                kEnglishTexts.end());
    return all;
}

}  // namespace vantro::engine
