#pragma once

#include <QDialog>

#include <string>

#include "store/font_settings.h"
#include "ui/language_list.h"
#include "window/layer_names.h"

class QComboBox;

namespace vantro::window {

// The Language dialog (resource 146): the built-in English and the languages of the language list.
// Choosing one shows the dialog's own texts in it at once; only OK hands the choice back.
class LanguageDialog final : public QDialog {
    Q_OBJECT

public:
    LanguageDialog(const std::string& programFolder, LanguageChoice current, FontSettings& fonts,
                   QWidget* parent = nullptr);

    // The chosen language (an empty FilePath for the built-in English), valid after OK; the current
    // one until the user picks an entry.
    [[nodiscard]] const LanguageChoice& Chosen() const { return chosen_; }

private:
    void Choose(int index);
    void ApplyOwnTexts(const std::string& languagePath);

    LanguageDialogChoices choices_;
    LanguageChoice chosen_;
    QComboBox* languages_ = nullptr;  // 1096
};

}  // namespace vantro::window
