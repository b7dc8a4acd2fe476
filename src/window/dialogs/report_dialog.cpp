/*
 * Lays out the summary of pending operations: a total line, two captioned name lists and an OK
 * button. The names move from the summary into two models owned by the dialog, which the list
 * views read and the header's accessors expose. The font is applied at the end, once the controls
 * exist.
 */
#include "window/dialogs/report_dialog.h"
#include "window/dialogs/dialog_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/resource_numbers.h"
#include "window/dialogs/name_list_model.h"
#include "window/dialogs/white_panel.h"
#include "window/dialogs/widget_font_target.h"
#include "window/qt_text.h"

namespace vantro::window {

namespace {

// Plain text is forced because QLabel otherwise guesses the format, and a text that looks like
// markup would be drawn as rich text.
QLabel* Caption(const std::string& text, int id, QWidget* parent) {
    auto* label = new QLabel(FromUtf8(text), parent);
    label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The view does not take ownership of the model; the dialog, as the model's parent, keeps it
// alive.
QListView* NameList(NameListModel* model, int id, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(QString::number(id));
    view->setModel(model);
    view->setUniformItemSizes(true);  // a long list is laid out without measuring every row
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps eight text lines visible at least: a font height of 16 gives 128 pixels.
    view->setMinimumHeight(view->fontMetrics().height() * 8);
    return view;
}

}  // namespace

ReportDialog::ReportDialog(ResultSummary summary, const ResultSummaryTexts& texts, FontSettings& fonts, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("131"));
    setWindowTitle(FromUtf8(texts.Title));
    resize(560, 520);
    // The summary was passed by value, so its name vectors can be moved on without copying a long
    // list.
    addModel_ = new NameListModel(std::move(summary.AddNames), this);
    deleteModel_ = new NameListModel(std::move(summary.DeleteNames), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 6);
    QFrame* panel = WhitePanel(this, 0);
    outer->addWidget(panel, 1);
    auto* column = new QVBoxLayout(panel);
    column->addWidget(Caption(texts.Total, ui::control::kSummaryTotal, panel));
    column->addSpacing(6);
    // Each list is named by the caption above it, for screen readers.
    QLabel* addCaption = Caption(texts.AddCaption, ui::control::kSummaryAddCaption, panel);
    QListView* addList = NameList(addModel_, ui::control::kSummaryAddList, panel);
    addList->setAccessibleName(addCaption->text());
    column->addWidget(addCaption);
    // Both lists have the same stretch factor, so they share the extra height equally when the
    // window grows.
    column->addWidget(addList, 1);
    QLabel* deleteCaption = Caption(texts.DeleteCaption, ui::control::kSummaryDeleteCaption, panel);
    QListView* deleteList = NameList(deleteModel_, ui::control::kSummaryDeleteList, panel);
    deleteList->setAccessibleName(deleteCaption->text());
    column->addWidget(deleteCaption);
    column->addWidget(deleteList, 1);

    auto* ok = NumberedButton(this, ui::control::kDialogOk, ButtonRole::Default, FromUtf8(texts.Ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    AddCenteredButtons(*outer, {ok});

    // Must stay after the last control is created, since only children that exist by now receive
    // the font.
    WidgetFontTarget target(*this);
    fonts.Apply(target, HeightSwitch::ReplaceHeight, fonts.Definition());
}

}  // namespace vantro::window
