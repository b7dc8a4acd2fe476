// Every shipped language fits the window at its minimum size: each control's text has the room its
// style gives the text (the contents rectangle of a check box or button, not the widget's width).
// Only the two folder captions with their item counts may be cut short, and then show the whole
// text as their tip. The date column holds its dates in the interface font, a larger one included.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include "engine/folder_catalogue.h"
#include "ui/language_list.h"
#include "window/catalogue_view.h"
#include "window/dialog_test_support.h"
#include "window/folder_side_panel.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Mnemonic marks are not drawn.
QString Drawn(QString text) {
    // A doubled "&" stands for a real one, so it is set aside before the single marks are removed
    // and put back afterwards. "Save && &Quit" becomes "Save & Quit"; without the detour both
    // signs of the pair would be lost.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Measures each line of the text by itself and returns the widest, in the widget's own font. An
// empty text gives 0 and so fits anywhere.
int TextWidth(const QWidget* widget, const QString& text) {
    int widest = 0;
    for (const QString& line : Drawn(text).split(u'\n'))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

QString Name(const QWidget* widget, const QString& text) {
    // All three values go in with one arg call, so a "%1" inside a control's text is not taken for
    // a place to fill.
    return QStringLiteral("%1 #%2 \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// The width the style leaves for a control's text, or -1 for a control without a fixed text.
int Room(QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        // Copies the widget's size, state, font metrics and direction into the option; the style
        // works from these and not from the widget alone.
        option.initFrom(box);
        option.text = box->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).width();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A style may keep room for a frame around a default button, which narrows the contents.
        // The flags therefore have to match the real button.
        if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        return style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) return -1;  // folder paths, not interface texts
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The edit field is what remains of the box beside the arrow and the frame.
        return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A wrapped label can grow downwards instead of sideways, and a label with a picture shows
        // no text.
        if (label->wordWrap() || !label->pixmap().isNull()) return -1;
        // The margin counts on both sides, the indent on one. An indent that was never set is -1,
        // so it is raised to 0: contents of 100 with a margin of 2 leave 96.
        return label->contentsRect().width() - 2 * std::max(label->margin(), 0) - std::max(label->indent(), 0);
    }
    return -1;
}

// For a combo box this returns every entry and not just the current one, since any of them may be
// chosen later and has to fit as well.
QStringList Texts(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return {button->text()};
    if (auto* label = qobject_cast<QLabel*>(widget)) return {label->text()};
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QStringList items;
        for (int index = 0; index < combo->count(); ++index) items << combo->itemText(index);
        return items;
    }
    return {};
}

// Asks whether the widget would be visible inside the window, so the controls of a hidden panel
// are left out. A width of 0 means it takes no room in the layout.
bool Shown(const QWidget* widget, const QWidget* window) {
    return widget->isVisibleTo(window) && widget->width() > 0;
}

// Every control of the window whose text does not fit, as "name: needs N, has M".
QStringList Misfits(QWidget& window) {
    QStringList misfits;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!Shown(widget, &window)) continue;
        // Controls carry their number as object name. A name that is not a number gives 0 and so
        // is measured like the others.
        const int id = widget->objectName().toInt();
        if (id == control::kSourceCaption || id == control::kDestinationCaption) continue;
        const int room = Room(widget);
        // A negative room means there is no fixed text to check, so such widgets never reach
        // Texts.
        if (room < 0) continue;
        for (const QString& text : Texts(widget)) {
            const int needed = TextWidth(widget, text);
            // A text exactly as wide as its room still fits.
            if (needed > room)
                misfits << QStringLiteral("%1: needs %2, has %3").arg(Name(widget, text)).arg(needed).arg(room);
        }
    }
    // A menu title that does not fit goes into the bar's overflow button, where nobody sees it.
    auto* bar = window.findChild<QMenuBar*>();
    for (QAction* action : bar->actions()) {
        if (!action->isVisible()) continue;
        const QRect place = bar->actionGeometry(action);
        // The title has to lie on the bar as a whole; a title that sticks out at the edge counts
        // as missing, and so does one with no place at all.
        if (place.isEmpty() || !bar->rect().contains(place))
            misfits << QStringLiteral("menu \"%1\" is not on the bar").arg(action->text());
    }
    return misfits;
}

// The date column of both lists, against the widest date the list holds in the list's own font.
QStringList DateColumnMisfits(WindowDriver& d) {
    QStringList misfits;
    for (const int id : {control::kSourceCatalogue, control::kDestinationCatalogue}) {
        auto* view = d.Find<window::CatalogueView>(id);
        const QAbstractItemModel* model = view->model();
        const int column = static_cast<int>(CatalogueColumn::DateText);
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            widest =
                std::max(widest, view->fontMetrics().horizontalAdvance(model->index(row, column).data().toString()));
        // The cell's own margins, as the style draws an item's text.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // The header section spans the whole cell, so the margins come off first. With a style
        // margin of 3 they are 2 * (3 + 1) = 8, and a section of 130 leaves 122 for the date.
        const int room = view->horizontalHeader()->sectionSize(column) - margins;
        // An empty list would have a widest date of 0 and pass without anything being measured, so
        // it is reported as a misfit.
        if (model->rowCount() == 0) misfits << QStringLiteral("list %1 has no rows to measure").arg(id);
        if (widest > room)
            misfits << QStringLiteral("date column of %1: needs %2, has %3").arg(id).arg(widest).arg(room);
    }
    return misfits;
}

}  // namespace

// The tests measure a real window after its layout has settled. The helpers above return a list of
// misfits instead of failing at the first one, so one run names every text that is too wide.
class LayoutFitTest : public QObject {
    Q_OBJECT

private slots:
    void TheHalvesAreEqualAtEveryWidth_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        QTest::newRow("Deutsch") << QStringLiteral("Deutsch");
    }
    void TheHalvesAreEqualAtEveryWidth() {
        QFETCH(QString, language);
        WindowDriver d;
        const QDir data(QStringLiteral(VANTRO_SOURCE_DIR "/data"));
        // The language files must be in the program folder before Start. QFile::copy does not
        // overwrite, so a file already there would fail the test.
        for (const QString& file : data.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QVERIFY(QFile::copy(data.filePath(file), Q(d.ProgramFolder() / ToUtf8(file))));
        d.Start();
        d.Window().SelectLanguage(ToUtf8(language));
        // A new language changes size hints, and Qt handles the resulting layout requests as
        // posted events; they have to run before the minimum width is read.
        QApplication::processEvents();
        const QList<window::FolderSidePanel*> halves = d.Window().findChildren<window::FolderSidePanel*>();
        QCOMPARE(halves.size(), 2);
        const int minimum = d.Window().minimumWidth();
        // The minimum and the minimum plus one cover an even and an odd width. An odd width cannot
        // be split equally.
        for (const int width : {minimum, minimum + 1, minimum + 37, minimum + 211, 1600}) {
            d.Window().resize(width, d.Window().height());
            // The window system may apply the new size later, so the halves are read only once the
            // window has it.
            QTRY_COMPARE(d.Window().width(), width);
            QApplication::processEvents();
            const int left = halves[0]->width();
            const int right = halves[1]->width();
            // One pixel of difference is allowed for the odd widths: 801 pixels to share would
            // give 400 and 401.
            QVERIFY2(std::abs(left - right) <= 1,
                     qPrintable(QStringLiteral("%1: %2 | %3").arg(width).arg(left).arg(right)));
            // Neither half is below what it needs.
            for (const window::FolderSidePanel* half : halves)
                QVERIFY(half->width() >= half->minimumSizeHint().width());
        }
    }

    void SmallButtonsAreAsWideAsTheirText() {
        WindowDriver d;
        d.Start();
        // The action is switched off first so that trigger() turns it on. setChecked alone does
        // not send the triggered signal, and the start state does not matter this way.
        d.Action(command::kFolderLists)->setChecked(false);
        d.Action(command::kFolderLists)->trigger();
        for (const int id : {control::kSourceBrowse, control::kDestinationClearHistory, control::kSourceAddFolder,
                             control::kSourceRemoveFolders, control::kDestinationClearList}) {
            auto* button = d.Find<QPushButton>(id);
            QVERIFY(button != nullptr);
            // The limits below follow from this width. A sign 8 pixels wide on a button 24 high
            // may take from 8 up to max(8 + 24, 24 + 4) = 32 pixels.
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            // Room for the sign and the style's margins, not the width of a button with a word on it.
            QVERIFY2(button->width() >= text && button->width() <= std::max(text + 24, button->height() + 4),
                     qPrintable(QStringLiteral("#%1 %2: %3 px").arg(id).arg(button->text()).arg(button->width())));
        }
    }

    void SmallDialogsOfferNoMaximise_data() {
        QTest::addColumn<int>("menuCommand");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Options") << int(command::kOptions) << QStringLiteral("145");
        QTest::newRow("Language") << int(command::kLanguage) << QStringLiteral("146");
        QTest::newRow("Info") << int(command::kInfo) << QStringLiteral("100");
    }
    void SmallDialogsOfferNoMaximise() {
        QFETCH(int, menuCommand);
        QFETCH(QString, dialog);
        WindowDriver d;
        d.Start();
        Qt::WindowFlags flags;
        // The watcher has to exist before the command is triggered. Its callback copies the flags
        // while the dialog is open, so they can be checked after it is gone.
        DialogWatcher watcher(dialog, [&](QDialog& shown) { flags = shown.windowFlags(); });
        d.Action(menuCommand)->trigger();
        // Without a dialog the flags would stay empty and the checks for absent buttons would
        // prove nothing.
        QVERIFY(watcher.Handled());
        // Only with the customize hint does the desktop leave out the buttons not asked for.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // testFlag on a combined value is true only when all its bits are set. This line therefore
        // rules out the pair, and the one before it rules out the maximise button alone.
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    }

    void EveryLanguageFitsAtTheMinimumSize_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("fontScale");
        QStringList languages{QStringLiteral("English")};
        for (const LanguageChoice& language : ListLanguages(VANTRO_SOURCE_DIR "/data/"))
            languages << FromUtf8(language.Name);
        // With a wrong data folder only English would be left and the test would pass almost
        // unused. Five languages at two font sizes make at least ten rows.
        QVERIFY(languages.size() >= 5);
        for (const QString& language : languages) {
            for (const double scale : {1.0, 1.5}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, font x%2").arg(language).arg(scale))) << language << scale;
            }
        }
    }
    void EveryLanguageFitsAtTheMinimumSize() {
        QFETCH(QString, language);
        QFETCH(double, fontScale);
        TwoTrees trees;
        // Each side gets one file, so both date columns have a date to measure and both captions
        // have an item to count.
        trees.WriteSource("a file with a long name.txt", "a");
        trees.WriteDestination("old.txt", "o");
        WindowDriver d;
        const QDir data(QStringLiteral(VANTRO_SOURCE_DIR "/data"));
        for (const QString& file : data.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QVERIFY(QFile::copy(data.filePath(file), Q(d.ProgramFolder() / ToUtf8(file))));
        d.Start();
        d.Window().SelectLanguage(ToUtf8(language));
        QFont font = d.Window().font();
        // QFontInfo gives a size in pixels even for a font that was set in points, where QFont
        // itself reports -1. The cast drops the fraction: 13 * 1.5 = 19.5 becomes 19.
        const int pixels = static_cast<int>(QFontInfo(font).pixelSize() * fontScale);
        font.setPixelSize(pixels);
        // As the program gives its interface font: to the window and to every control.
        d.Window().setFont(font);
        // A widget with a font of its own does not take over a change of the window's font, so
        // each one is set directly.
        for (QWidget* widget : d.Window().findChildren<QWidget*>()) widget->setFont(font);
        QApplication::processEvents();
        // Had the font not reached the list, the rows with the larger scale would measure the
        // normal size and pass.
        QCOMPARE(d.Find<QWidget>(control::kDestinationCatalogue)->fontInfo().pixelSize(), pixels);
        // Starting from checked, the first trigger hides the folder lists and the second shows
        // them again. The window is thus measured with them open, after both changes have run.
        d.Action(command::kFolderLists)->setChecked(true);
        d.Action(command::kFolderLists)->trigger();
        d.Action(command::kFolderLists)->trigger();
        QVERIFY(d.Action(command::kFolderLists)->isChecked());
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.TypeFolder(control::kSourceFolder, Q(trees.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());

        // Read only now, because the language, the font and the open folder lists can all change
        // the size the window needs.
        const QSize minimum = d.Window().minimumSize();
        QVERIFY(minimum.width() >= 640 && minimum.height() >= 460);
        d.Window().resize(minimum);
        QTRY_COMPARE(d.Window().size(), minimum);
        // The resize leaves layout work in the event queue, and the geometry read next is right
        // only when that is done.
        QTest::qWait(0);
        QApplication::processEvents();
        const QStringList misfits = Misfits(d.Window()) + DateColumnMisfits(d);
        // The misfits are joined into one message, so a failure shows all of them together with
        // the widths.
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));

        // The captions may be cut short; then their tip holds the whole text.
        for (const int id : {control::kSourceCaption, control::kDestinationCaption}) {
            auto* caption = d.Find<QLabel>(id);
            QVERIFY(caption->text().contains(QStringLiteral("1")));
            // repaint() draws at once instead of queueing an update, so the tip read below belongs
            // to the present text and width.
            caption->repaint();
            const bool cut = TextWidth(caption, caption->text()) > caption->contentsRect().width();
            // A caption that fits must have an empty tip, so a tip left over from a narrower state
            // fails as well.
            QCOMPARE(caption->toolTip(), cut ? caption->text() : QString());
        }
    }

    // A caption too long for its room is cut with "..." and shows the whole text as its tip.
    void ALongCaptionIsCutAndTipped() {
        WindowDriver d;
        d.Start();
        auto* caption = d.Find<QLabel>(control::kSourceCaption);
        // The 200 added letters make the text too long for the caption.
        const QString whole = QStringLiteral("Source folder: 123456 item(s) ") + QString(200, u'x');
        caption->setText(whole);
        caption->repaint();
        // The cut affects the drawing only; text() still returns the whole caption, which other
        // code and tests can go on reading.
        QCOMPARE(caption->text(), whole);
        QCOMPARE(caption->toolTip(), whole);
        // The same label gets a short text again, to show that the tip is cleared and not merely
        // set once.
        caption->setText(QStringLiteral("Source folder"));
        caption->repaint();
        QCOMPARE(caption->toolTip(), QString());
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::LayoutFitTest, "layout_fit_test")
#include "layout_fit_test.moc"
