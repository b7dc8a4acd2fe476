/*
 * Builds the entry lists of two fixed combo boxes from looked-up and literal texts, and checks a
 * selection index against a list's length.
 */
#include "ui/fixed_combo_entries.h"

namespace vantro::ui {

std::vector<std::string> DateModeEntries(const TextLookup& texts) {
    // The digits in the keys do not follow the index: m_CBBDate2 stands at 0, m_CBBDate0 at 7.
    return {
        texts.Text("FrmMain.m_CBBDate2"),
        texts.Text("FrmMain.m_CBBDate1"),
        ".. -1min",
        ".. -2min",
        ".. -5min",
        ".. -10min",
        ".. -30min",
        texts.Text("FrmMain.m_CBBDate0"),
        ".. +1min",
        ".. +2min",
        ".. +5min",
        ".. +10min",
        ".. +30min",
    };
}

std::vector<std::string> EndActionEntries(const TextLookup& texts) {
    return {
        texts.Text("FrmMain.m_CBBEndAction2"),
        texts.Text("FrmMain.m_CBBEndAction1"),
        texts.Text("FrmMain.m_CBBEndAction0"),
    };
}

int KeptComboSelection(int selectedIndex, std::size_t entryCount) {
    // With 13 entries, 12 is kept and 13 gives -1.
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= entryCount) return -1;
    return selectedIndex;
}

}  // namespace vantro::ui
