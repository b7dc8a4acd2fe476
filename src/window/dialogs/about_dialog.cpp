#include "window/dialogs/about_dialog.h"
#include "window/dialogs/dialog_buttons.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/resource_numbers.h"
#include "window/dialogs/white_panel.h"
#include "window/dialogs/widget_font_target.h"
#include "window/program_icon.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

const QColor kLinkColour(0, 0, 255);
const QColor kNoteColour(0x9B, 0x9B, 0x9B);
// The picture's size at 96 pixels per inch.
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 92;

QLabel* Label(const std::string& text, int id, QWidget* parent) {
    auto* label = new QLabel(FromUtf8(text), parent);
    if (id != 0) label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
}

}  // namespace

QPixmap AboutPicture(const QString& path, QSize shown, qreal ratio) {
    ratio = std::max<qreal>(ratio, 1.0);
    const QSize needed = (QSizeF(shown) * ratio).toSize();
    // The largest "@Nx" picture up to the ratio the screen needs, else the picture itself.
    QPixmap image;
    const QString base = path.endsWith(QStringLiteral(".png")) ? path.chopped(4) : path;
    for (int times = static_cast<int>(std::ceil(ratio)); times >= 2 && image.isNull(); --times)
        image.load(base + QStringLiteral("@%1x.png").arg(times));
    if (image.isNull()) image.load(path);
    if (image.isNull()) return image;
    // Scaled once, to the screen's pixels: the label then draws it without scaling again.
    QPixmap scaled =
        image.size() == needed ? image : image.scaled(needed, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

ClickEdit* AboutDialog::Field(const AboutField& field, QWidget* parent) {
    auto* edit = new ClickEdit(opener_, parent);
    edit->setObjectName(QString::number(field.Id));
    edit->setText(FromUtf8(field.Text));
    edit->SetLink(FromUtf8(field.Link));
    edit->setCursorPosition(0);
    SetTextColour(edit, kLinkColour);
    return edit;
}

AboutDialog::AboutDialog(const AboutTexts& texts, const QString& okText, const std::string& programFolder,
                         FontSettings& fonts, ClickEdit::Opener opener, QWidget* parent)
    : QDialog(parent), opener_(std::move(opener)) {
    setObjectName(QString::number(about::kDialog));
    OfferNoMaximise(*this);
    setWindowTitle(QStringLiteral("Info"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    QFrame* panel = WhitePanel(this, 0);
    outer->addWidget(panel, 1);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(10, 10, 10, 10);
    columns->setSpacing(14);

    // Left: icon, picture and the maker's addresses.
    auto* left = new QVBoxLayout;
    auto* icon = Label({}, about::kIcon, panel);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    // The pictures and the address fields say nothing to a screen reader by themselves.
    icon->setAccessibleName(FromUtf8(texts.ProductName));
    left->addWidget(icon);
    auto* picture = Label({}, about::kPicture, panel);
    const int dpi = logicalDpiX();
    const QSize shown(ScaledForScreen(kPictureWidth, dpi), ScaledForScreen(kPictureHeight, dpi));
    picture->setFixedSize(shown);
    picture->setAccessibleName(FromUtf8(texts.ProductName));
    const QPixmap image =
        AboutPicture(FromUtf8(programFolder + std::string(kAboutPictureFileName)), shown, devicePixelRatioF());
    if (!image.isNull()) picture->setPixmap(image);
    left->addWidget(picture);
    for (const AboutField* address : {&texts.Web, &texts.Contact}) {
        ClickEdit* field = Field(*address, panel);
        field->setAccessibleName(FromUtf8(address->Text));
        left->addWidget(field);
    }
    left->addStretch(1);
    columns->addLayout(left);

    // Right: product, version, notice, note and the translators.
    auto* right = new QVBoxLayout;
    QLabel* product = Label(texts.ProductName, about::kProductName, panel);
    right->addWidget(product);
    right->addWidget(Label(texts.Version, about::kVersion, panel));
    right->addWidget(Label(texts.Notice, about::kNotice, panel));
    QLabel* note = Label(texts.Note, about::kNote, panel);
    SetTextColour(note, kNoteColour);
    right->addWidget(note);
    auto* translators = new QGridLayout;
    translators->setHorizontalSpacing(8);
    translators->setVerticalSpacing(2);
    int row = 0;
    for (const TranslatorRow& translator : texts.Translators) {
        translators->addWidget(Label(translator.Label, translator.LabelId, panel), row, 0, Qt::AlignVCenter);
        for (std::size_t place = 0; place < translator.Fields.size(); ++place) {
            const AboutField& field = translator.Fields[place];
            ClickEdit* edit = Field(field, panel);
            // The label with the field's own text, as a row may hold two translators; an empty field
            // is told apart by its place.
            const std::string own = !field.Text.empty()            ? field.Text
                                    : translator.Fields.size() > 1 ? std::to_string(place + 1)
                                                                   : "";
            edit->setAccessibleName(FromUtf8(own.empty() ? translator.Label : translator.Label + " " + own));
            translators->addWidget(edit, row++, 1);
        }
    }
    translators->setColumnStretch(1, 1);
    right->addSpacing(8);
    right->addLayout(translators);
    right->addStretch(1);
    columns->addLayout(right, 1);

    auto* ok = NumberedButton(this, about::kOk, ButtonRole::Default, okText);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    AddCenteredButtons(*outer, {ok});

    WidgetFontTarget target(*this);
    fonts.Apply(target, HeightSwitch::KeepHeight, fonts.Definition());
    // The title: the font definition in bold, set after the dialog's font so that it stays.
    QFont title = FontFromDescription(fonts.Definition(), product->font());
    title.setWeight(QFont::Bold);
    product->setFont(title);
    // Each field wide enough for its whole text in the font it now has.
    for (ClickEdit* field : findChildren<ClickEdit*>())
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(field->text()) + 8);
    resize(640, 420);
}

}  // namespace vantro::window
