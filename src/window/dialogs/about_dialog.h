#pragma once

#include <QDialog>

#include <string>

#include "store/font_settings.h"
#include "ui/about_texts.h"
#include "window/dialogs/click_edit.h"

namespace vantro::window {

// The About dialog (resource 100): product, version, the maker's addresses and the translators, in
// fields whose links open on a double click.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    // The picture is read from the program folder; without it the place stays empty.
    AboutDialog(const AboutTexts& texts, const QString& okText, const std::string& programFolder, FontSettings& fonts,
                ClickEdit::Opener opener, QWidget* parent = nullptr);

private:
    ClickEdit* Field(const AboutField& field, QWidget* parent);

    ClickEdit::Opener opener_;
};

}  // namespace vantro::window
