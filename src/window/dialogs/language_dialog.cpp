/*
 * Builds a small modal dialog around a combo box of languages and keeps the current pick in
 * chosen_ for the caller to read after OK. Each pick goes through Choose, which stores the entry
 * and relabels the dialog from that language's file. The window's own texts are not touched here,
 * so a cancel leaves nothing to undo.
 */
#include "window/dialogs/language_dialog.h"
#include "window/dialogs/dialog_buttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/language_catalogue.h"
#include "ui/resource_numbers.h"
#include "window/dialogs/form_texts.h"
#include "window/dialogs/white_panel.h"
#include "window/dialogs/widget_font_target.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

namespace id = ui::control;

}  // namespace

// The list is built from current.FilePath before current is moved into chosen_. Members are
// initialised in the order the class declares them, so choices_ must stay declared above chosen_.
LanguageDialog::LanguageDialog(const std::string& programFolder, LanguageChoice current, FontSettings& fonts,
                               QWidget* parent)
    : QDialog(parent), choices_(LanguageDialogEntries(programFolder, current.FilePath)), chosen_(std::move(current)) {
    setObjectName(QStringLiteral("146"));
    OfferNoMaximise(*this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    QFrame* panel = WhitePanel(this, 0);
    outer->addWidget(panel, 1);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 14, 10, 14);
    auto* caption = new QLabel(panel);
    caption->setObjectName(QString::number(id::kLanguageCurrentLabel));
    languages_ = new QComboBox(panel);
    languages_->setObjectName(QString::number(id::kLanguageChoice));
    languages_->setMinimumContentsLength(14);
    // Rows are added in the order of Entries, so a combo box index is also an index into that
    // list.
    for (const LanguageChoice& entry : choices_.Entries) languages_->addItem(FromUtf8(entry.Name));
    row->addWidget(caption);
    row->addWidget(languages_, 1);

    auto* ok = NumberedButton(this, id::kDialogOk, ButtonRole::Default);
    auto* cancel = NumberedButton(this, id::kDialogCancel, ButtonRole::Other);
    AddCenteredButtons(*outer, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog opens with the texts of the current language and its entry selected; selecting it
    // is no choice of the user's, so OK alone keeps the current language as it is.
    ApplyOwnTexts(chosen_.FilePath);
    WidgetFontTarget target(*this);
    fonts.Apply(target, HeightSwitch::ReplaceHeight, fonts.Definition());
    languages_->setCurrentIndex(static_cast<int>(choices_.Selected));
    // Connected after the index is set: an earlier connection would run Choose during construction
    // and overwrite chosen_ with the list's entry.
    connect(languages_, &QComboBox::currentIndexChanged, this, &LanguageDialog::Choose);
}

void LanguageDialog::Choose(int index) {
    // Qt reports -1 when the combo box has no current item; the last choice then stays.
    if (index < 0 || index >= static_cast<int>(choices_.Entries.size())) return;
    chosen_ = choices_.Entries[static_cast<std::size_t>(index)];
    ApplyOwnTexts(chosen_.FilePath);
}

void LanguageDialog::ApplyOwnTexts(const std::string& languagePath) {
    // A fresh catalogue for each call keeps texts of a previously picked language from lingering.
    // With an empty path no file is loaded and the lookups run on the catalogue as constructed.
    LanguageCatalogue texts;
    if (!languagePath.empty()) static_cast<void>(texts.Load(languagePath));
    ApplyFormTexts(*this, TextForm::Language, texts);
}

}  // namespace vantro::window
