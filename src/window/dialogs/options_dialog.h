#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "engine/sync_settings.h"
#include "store/font_settings.h"
#include "ui/options_values.h"
#include "window/dialogs/dialog_seams.h"
#include "window/dialogs/widget_font_target.h"
#include "window/layer_names.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantro::window {

// The Options dialog (resource 145): the filters, the copy and delete switches, the copy buffer, the
// copy order, the report switch, the compare method and the interface font. It works on copies; OK
// hands the options and the font back, Cancel leaves everything as it was.
class OptionsDialog final : public QDialog {
    Q_OBJECT

public:
    OptionsDialog(const std::string& languageFilePath, FontSettings& mainFonts, SyncSettings& settings,
                  DialogSeams seams, QWidget* parent = nullptr);

private:
    void BuildControls();
    void NameResetButtons();
    void FillControls();
    void ChooseFont();
    void ResetFont();
    void ShowWorkingFont();
    void TakeControls();

    FontSettings& mainFonts_;
    SyncSettings& settings_;
    DialogSeams seams_;
    WidgetFontTarget target_{*this};
    FontSettings workingFonts_{target_, SystemMessageFont};
    std::optional<OptionsWorkingCopy> copy_;

    QLineEdit* name_ = nullptr;           // 1072
    QLineEdit* extension_ = nullptr;      // 1074
    QLineEdit* copyBuffer_ = nullptr;     // 1086
    QComboBox* compareMethod_ = nullptr;  // 1089
    QPlainTextEdit* exclude_ = nullptr;   // 1103
    QPushButton* font_ = nullptr;         // 1076
};

}  // namespace vantro::window
