/*
 * Builds the options form from widgets whose object names are resource numbers, fills it from the
 * settings, and reads it back when OK is pressed. The option table drives both directions: an
 * entry gives a number, the number finds the widget, and the widget's class decides how the value
 * is moved. Until OK, the edits stay in the widgets, and a newly chosen font goes through the
 * working copy and is shown on the dialog itself. The constructor's order matters, since fonts,
 * texts and accessible names are put on widgets that must already exist.
 */
#include "window/dialogs/options_dialog.h"
#include "window/dialogs/dialog_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/option_table.h"
#include "ui/language_catalogue.h"
#include "ui/resource_numbers.h"
#include "window/dialogs/form_texts.h"
#include "window/dialogs/white_panel.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

namespace id = ui::control;

// The number becomes the object name, the key by which NameResetButtons, FillControls and
// TakeControls find a widget again. Two widgets of the dialog must not share one.
template <typename Widget>
Widget* Numbered(Widget* widget, int number) {
    widget->setObjectName(QString::number(number));
    return widget;
}

QPushButton* ResetButton(int number, QWidget* parent) {
    auto* button = Numbered(new QPushButton(QStringLiteral("<"), parent), number);
    // Push buttons in a dialog are auto-default unless told otherwise; a focused "<" would then
    // take the Enter key from OK.
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("<")) + 24);
    return button;
}

}  // namespace

// References to the caller's fonts and settings are kept and written on OK, so both must outlive
// the dialog.
OptionsDialog::OptionsDialog(const std::string& languageFilePath, FontSettings& mainFonts, SyncSettings& settings,
                             DialogSeams seams, QWidget* parent)
    : QDialog(parent), mainFonts_(mainFonts), settings_(settings), seams_(std::move(seams)) {
    setObjectName(QStringLiteral("145"));
    OfferNoMaximise(*this);
    setMinimumWidth(480);
    BuildControls();
    // Comes after BuildControls because the font is set on the children that exist at this moment.
    mainFonts_.Apply(target_, HeightSwitch::ReplaceHeight, mainFonts_.Definition());
    // A missing language file leaves the English texts.
    LanguageCatalogue texts;
    // The result of the load is dropped on purpose: ApplyFormTexts runs either way.
    if (!languageFilePath.empty()) static_cast<void>(texts.Load(languageFilePath));
    ApplyFormTexts(*this, TextForm::Options, texts);
    // Reads the captions and tips, so it has to follow ApplyFormTexts; before that the labels are
    // still empty.
    NameResetButtons();
    FillControls();
    font_->setText(FromUtf8(mainFonts_.FaceName()));
    // Created last, after the controls have been filled directly from the settings. TakeControls,
    // ChooseFont and ResetFont dereference it unchecked, which holds because they run from button
    // clicks, after the constructor is done.
    copy_.emplace(settings_, mainFonts_, workingFonts_);
    workingFonts_.Apply(HeightSwitch::ReplaceHeight);
}

// Lays out a grid of three columns: label, field and reset button. Only the middle column
// stretches. Labels and check boxes get no text here; ApplyFormTexts supplies it later.
void OptionsDialog::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    QFrame* panel = WhitePanel(this, id::kOptionsBackground);
    outer->addWidget(panel, 1);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);

    const auto label = [&](int number, int row, int indent = 0) {
        auto* text = Numbered(new QLabel(panel), number);
        text->setIndent(indent);
        grid->addWidget(text, row, 0);
    };
    // A check box carries its own caption, so it spans the three columns. The callers drop the
    // returned pointer, since FillControls and TakeControls find the box by its number.
    const auto check = [&](int number, int row) {
        auto* box = Numbered(new QCheckBox(panel), number);
        grid->addWidget(box, row, 0, 1, 3);
        return box;
    };
    const auto edit = [&](int number, int row) {
        auto* line = Numbered(new QLineEdit(panel), number);
        grid->addWidget(line, row, 1);
        return line;
    };

    label(id::kOptionsNameLabel, 0);
    name_ = edit(id::kOptionsName, 0);
    auto* resetName = ResetButton(id::kOptionsResetName, panel);
    grid->addWidget(resetName, 0, 2);
    label(id::kOptionsExtensionLabel, 1);
    extension_ = edit(id::kOptionsExtension, 1);
    auto* resetExtension = ResetButton(id::kOptionsResetExtension, panel);
    grid->addWidget(resetExtension, 1, 2);
    check(id::kOptionsIgnoreWriteProtect, 2);
    check(id::kOptionsRecycle, 3);
    check(id::kOptionsAutoDest, 4);
    check(id::kOptionsCopyNoWindows, 5);
    label(id::kOptionsCopyBufferLabel, 6, 16);  // the buffer belongs to the switch above it
    copyBuffer_ = edit(id::kOptionsCopyBuffer, 6);
    auto* resetBuffer = ResetButton(id::kOptionsResetCopyBuffer, panel);
    grid->addWidget(resetBuffer, 6, 2);
    check(id::kOptionsCopyFirst, 7);
    label(id::kOptionsCompareMethodLabel, 8);
    compareMethod_ = Numbered(new QComboBox(panel), id::kOptionsCompareMethod);
    // The position of a method in the list is the value that FillControls sets and TakeControls
    // reads, so the items must stay in the order of the table and must not be sorted.
    for (const std::string_view method : kCompareMethodNames) compareMethod_->addItem(QString::fromLatin1(method));
    grid->addWidget(compareMethod_, 8, 1);
    check(id::kOptionsShowReport, 9);
    check(id::kOptionsSkipHidden, 10);
    check(id::kOptionsLogChangesOnly, 11);
    check(id::kOptionsKeepAttributes, 12);
    check(id::kOptionsKeepHardLinks, 13);
    check(id::kOptionsKeepXattrs, 14);
    label(id::kOptionsFontLabel, 15);
    font_ = Numbered(new QPushButton(panel), id::kOptionsFont);
    font_->setAutoDefault(false);
    grid->addWidget(font_, 15, 1);
    auto* resetFont = ResetButton(id::kOptionsResetFont, panel);
    grid->addWidget(resetFont, 15, 2);
    label(id::kOptionsExcludeLabel, 16);
    exclude_ = Numbered(new QPlainTextEdit(panel), id::kOptionsExclude);
    exclude_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of putting a tab character into the exclude list.
    exclude_->setTabChangesFocus(true);
    // Room for five lines plus 12 pixels: a line spacing of 16 gives 16 * 5 + 12 = 92 pixels.
    exclude_->setFixedHeight(exclude_->fontMetrics().lineSpacing() * 5 + 12);
    grid->addWidget(exclude_, 16, 1, 1, 2);

    auto* ok = NumberedButton(this, id::kDialogOk, ButtonRole::Default);
    auto* cancel = NumberedButton(this, id::kDialogCancel, ButtonRole::Other);
    AddCenteredButtons(*outer, {ok, cancel});

    // The text resets change only what the field shows. The default becomes an option value when
    // OK reads the controls, so Cancel still drops it.
    connect(resetName, &QPushButton::clicked, this,
            [this] { name_->setText(FromUtf8(std::string(OptionOf(&SyncSettings::Name).TextDefault))); });
    connect(resetExtension, &QPushButton::clicked, this,
            [this] { extension_->setText(FromUtf8(std::string(OptionOf(&SyncSettings::Extension).TextDefault))); });
    connect(resetBuffer, &QPushButton::clicked, this,
            [this] { copyBuffer_->setText(FromUtf8(CopyBufferText(kDefaultCopyBuffer))); });
    connect(font_, &QPushButton::clicked, this, &OptionsDialog::ChooseFont);
    connect(resetFont, &QPushButton::clicked, this, &OptionsDialog::ResetFont);
    // The order counts: TakeControls first brings the widgets' state into the working copy, then
    // Commit hands that copy to the caller's settings and fonts. Committing first would lose what
    // was typed. accept() comes last, so the caller finds the new settings once the dialog reports
    // success.
    connect(ok, &QPushButton::clicked, this, [this] {
        TakeControls();
        copy_->Commit(settings_, mainFonts_);
        accept();
    });
    // Nothing is written back here; the working copy simply ends with the dialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void OptionsDialog::NameResetButtons() {
    // Each "<" says to a screen reader what it resets: its row's label and its tip ("Name: Reset").
    const std::pair<int, int> rows[] = {{id::kOptionsResetName, id::kOptionsNameLabel},
                                        {id::kOptionsResetExtension, id::kOptionsExtensionLabel},
                                        {id::kOptionsResetCopyBuffer, id::kOptionsCopyBufferLabel},
                                        {id::kOptionsResetFont, id::kOptionsFontLabel}};
    // A missing button or label skips its row and leaves the others to be named.
    for (const auto& [button, label] : rows) {
        auto* reset = findChild<QPushButton*>(QString::number(button));
        const auto* caption = findChild<QLabel*>(QString::number(label));
        if (reset == nullptr || caption == nullptr) continue;
        // The mnemonic mark and the final colon are dropped before the tip is joined on: "&Name:"
        // with the tip "Reset" gives "Name: Reset", not "&Name:: Reset".
        QString row = caption->text().remove(u'&').trimmed();
        if (row.endsWith(u':')) row.chop(1);
        reset->setAccessibleName(row + QStringLiteral(": ") + reset->toolTip());
    }
}

// Each option of the table with a control in this dialog, by the widget's number.
void OptionsDialog::FillControls() {
    // Read from the settings themselves, because the constructor creates the working copy only
    // after this call.
    const OptionsValues values = OptionsFrom(settings_);
    for (const OptionEntry& option : kOptionTable) {
        QWidget* widget = findChild<QWidget*>(QString::number(OptionsControlNumber(option.Control)));
        // The table also serves options that have no control in this dialog; those are passed
        // over.
        if (!InOptionsDialog(option.Control) || widget == nullptr) continue;
        // The widget's class selects the conversion. A widget of another kind, such as a push
        // button, matches no branch and stays as it is.
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            box->setChecked(CheckedIn(option, values));
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex(IndexIn(option, values));
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->setText(FromUtf8(TextIn(option, values)));
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
            lines->setPlainText(FromUtf8(TextIn(option, values)));
    }
}

// The reverse of FillControls, with the same lookup and the same order of casts. A control type
// added to one must be added to the other, or its option would be shown but not saved, or saved
// without having been shown.
void OptionsDialog::TakeControls() {
    // A reference into the working copy, not a separate value: the setters below change what
    // Commit hands over.
    OptionsValues& values = copy_->Values();
    for (const OptionEntry& option : kOptionTable) {
        QWidget* widget = findChild<QWidget*>(QString::number(OptionsControlNumber(option.Control)));
        if (!InOptionsDialog(option.Control) || widget == nullptr) continue;
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            SetChecked(option, box->isChecked(), values);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            SetIndex(option, combo->currentIndex(), values);
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            SetText(option, ToUtf8(line->text()), values);
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
            SetText(option, ToUtf8(lines->toPlainText()), values);
    }
}

// Does nothing without a chooser, and leaves the working font alone when the chooser returns no
// font.
void OptionsDialog::ChooseFont() {
    if (!seams_.ChooseFont) return;
    // The dialog's own font is the base, supplying whatever the stored description does not say.
    const QFont initial = FontFromDescription(workingFonts_.Definition(), font());
    const std::optional<QFont> chosen = seams_.ChooseFont(this, initial);
    if (!chosen) return;
    // This dialog is passed along so that a font given in points is converted to pixels with its
    // resolution.
    FontDescription description = DescribeFont(*chosen, this);
    // The chooser knows no character set; the one stored stays.
    description.CharSet = workingFonts_.CharSet();
    copy_->ChooseFont(description);
    ShowWorkingFont();
}

void OptionsDialog::ResetFont() {
    copy_->ResetFont();
    ShowWorkingFont();
}

// Shows the working font in two ways: its face name on the font button, and the whole dialog drawn
// in it. workingFonts_ is built on target_, which stands for this dialog, so applying it serves as
// a preview.
void OptionsDialog::ShowWorkingFont() {
    font_->setText(FromUtf8(workingFonts_.FaceName()));
    workingFonts_.Apply(HeightSwitch::ReplaceHeight);
    update();
}

}  // namespace vantro::window
