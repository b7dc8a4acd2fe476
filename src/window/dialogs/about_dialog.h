#pragma once

#include <QDialog>
#include <QPixmap>

#include <string>

#include "store/font_settings.h"
#include "ui/about_texts.h"
#include "window/dialogs/click_edit.h"
#include "window/layer_names.h"

namespace vantro::window {

// The About picture for a place of `shown` (device-independent pixels) on a screen of `ratio` device
// pixels each: drawn at the screen's own pixels, from "name@2x.png" (and so on) beside the picture
// where one is as large as the screen needs. Null without a picture.
[[nodiscard]] QPixmap AboutPicture(const QString& path, QSize shown, qreal ratio);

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
