#pragma once

#include <array>
#include <cstddef>

#include "engine/folder_catalogue.h"
#include "engine/run_host.h"
#include "engine/sync_settings.h"
#include "window/layer_names.h"

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QComboBox;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vantro::window {

class FolderSidePanel;

// The window's controls below the menus: the two folder halves, the option rows, the progress bar
// and the status line on the white panel, and the button row under it. It builds them as the
// window's central widget, copies the options to and from the settings, locks what a run must not
// change and keeps the two halves equally wide.
class ControlPanel {
public:
    ControlPanel(QMainWindow& window, FolderCatalogue& source, FolderCatalogue& destination);

    [[nodiscard]] FolderSidePanel& Side(CaptionSide side) const { return *sides_[static_cast<std::size_t>(side)]; }
    // Indexed by CaptionSide.
    [[nodiscard]] const std::array<FolderSidePanel*, 2>& Sides() const { return sides_; }

    [[nodiscard]] QLabel& Status() const { return *status_; }
    [[nodiscard]] QProgressBar& Progress() const { return *progress_; }
    [[nodiscard]] QLabel& Elapsed() const { return *elapsed_; }
    [[nodiscard]] QPushButton& Stop() const { return *stop_; }
    [[nodiscard]] QPushButton& Analyze() const { return *analyze_; }
    [[nodiscard]] QPushButton& CheckAgain() const { return *checkAgain_; }
    [[nodiscard]] QPushButton& Execute() const { return *execute_; }
    [[nodiscard]] QPushButton& Synchronize() const { return *synchronize_; }
    [[nodiscard]] QCheckBox& AskOperation() const { return *askOperation_; }
    [[nodiscard]] QComboBox& DateMode() const { return *dateMode_; }
    [[nodiscard]] QComboBox& EndAction() const { return *endAction_; }

    // The option rows as the settings keep them.
    void ReadOptions(SyncSettings& settings) const;
    void ShowOptions(const SyncSettings& settings);

    // A run is on: Stop, the bar and the clock show, the options, the job buttons and the folder
    // halves wait for its end.
    void SetLocked(bool locked);
    void ShowProgressRange(std::size_t maximum);
    void ShowProgressPosition(std::size_t position);

    // Both halves get the width of the widest thing either holds.
    void EqualizeHalves() const;
    // The combo boxes as wide as their longest entry.
    void FitCombos() const;

private:
    void BuildOptionRows(QWidget& panel);
    void BuildButtonRow(QWidget& central, QBoxLayout& outer);

    // Indexed by CaptionSide.
    std::array<FolderSidePanel*, 2> sides_{};
    // The other controls, by resource number.
    QCheckBox* addMaster_ = nullptr;      // 1011
    QCheckBox* checkSize_ = nullptr;      // 1013
    QCheckBox* checkDate_ = nullptr;      // 1016
    QComboBox* dateMode_ = nullptr;       // 1044
    QCheckBox* checkContent_ = nullptr;   // 1090
    QCheckBox* removeSlave_ = nullptr;    // 1012
    QCheckBox* emptyFolders_ = nullptr;   // 1019
    QCheckBox* askOperation_ = nullptr;   // 1028
    QLabel* endActionCaption_ = nullptr;  // 1023
    QComboBox* endAction_ = nullptr;      // 1046
    QProgressBar* progress_ = nullptr;    // 1015
    QLabel* status_ = nullptr;            // 1009
    QPushButton* stop_ = nullptr;         // 1010
    QPushButton* analyze_ = nullptr;      // 1002
    QPushButton* checkAgain_ = nullptr;   // 1014
    QPushButton* execute_ = nullptr;      // 1024
    QPushButton* synchronize_ = nullptr;  // 1030
    QLabel* elapsed_ = nullptr;           // 1057
    QGridLayout* grid_ = nullptr;
    // The range the bar counts.
    std::size_t progressMaximum_ = 0;
};

}  // namespace vantro::window
