// Every control a screen reader reaches has a name, in the interface language: an in-process walk
// of the accessibility tree over the main window and each dialog.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

#include "window/dialog_test_support.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Containers and decorations need no name of their own; everything else a person can meet does.
bool NeedsName(QAccessible::Role role) {
    // A role that is not listed falls to the default and needs a name, so a new kind of control is
    // checked until it is exempted here. StaticText and Graphic are not listed: Walk demands a
    // name of them, while CollectNames leaves them out by its own test.
    switch (role) {
        case QAccessible::Client:
        case QAccessible::Pane:
        case QAccessible::Grouping:
        case QAccessible::Window:
        case QAccessible::MenuBar:  // its entries carry the names
        case QAccessible::Dialog:
        case QAccessible::Separator:
        case QAccessible::Border:
        case QAccessible::ScrollBar:
        case QAccessible::Whitespace:
        case QAccessible::LayeredPane:
        case QAccessible::NoRole:
            return false;
        default:
            return true;
    }
}

// The names a screen reader announces for the controls of one window, with what carries them.
struct NamedControl {
    QString Name;
    QString What;
};

// Appends to the caller's vector in tree order, parents before children. Blank names are appended
// too; NameFaults passes over them, because reporting them is the work of Walk.
void CollectNames(QAccessibleInterface* node, std::vector<NamedControl>& names, int depth = 0) {
    // The null and validity checks let the loop below hand on whatever child() returns. The depth
    // limit bounds the recursion: nodes more than 40 levels below the start are ignored.
    if (node == nullptr || !node->isValid() || depth > 40) return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    // A node counts as a control when it is the very interface Qt returns for its widget. A part
    // that merely refers to the same widget fails this comparison, so it adds no second entry.
    const bool control = widget != nullptr && QAccessible::queryAccessibleInterface(widget) == node;
    // A combo box and the edit field inside it are one control to a person.
    const bool innerEdit = widget != nullptr && qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr;
    if (control && !innerEdit && !node->state().invisible && widget->isVisible() && NeedsName(node->role()) &&
        node->role() != QAccessible::StaticText && node->role() != QAccessible::Graphic)
        names.push_back({node->text(QAccessible::Name),
                         QStringLiteral("%1 #%2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                      widget->objectName())});
    // This test comes after the push above, so the list itself has been recorded. Its rows and
    // cells are not visited, and two rows with equal text are therefore no fault.
    if (node->role() == QAccessible::Table || node->role() == QAccessible::List || node->role() == QAccessible::Tree)
        return;
    for (int index = 0; index < node->childCount(); ++index) CollectNames(node->child(index), names, depth + 1);
}

// Names two controls share, and names of punctuation alone ("...", "<", "X" would pass as a letter).
QStringList NameFaults(QWidget& top) {
    std::vector<NamedControl> names;
    CollectNames(QAccessible::queryAccessibleInterface(&top), names);
    QStringList faults;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const QString& name = names[index].Name;
        const auto letters = std::count_if(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
        // Two letters are the minimum: "..." has none and "X" has one, so both are faults, while
        // "OK" passes. Digits do not count as letters. A blank name is left to Unnamed.
        if (!name.trimmed().isEmpty() && letters < 2)
            faults << QStringLiteral("%1 is named \"%2\"").arg(names[index].What, name);
        // Starting at index + 1 compares each pair once and no control with itself. Three controls
        // with one name give three faults: first and second, first and third, second and third.
        for (std::size_t other = index + 1; other < names.size(); ++other) {
            if (!name.isEmpty() && names[other].Name == name)
                faults << QStringLiteral("%1 and %2 share \"%3\"").arg(names[index].What, names[other].What, name);
        }
    }
    return faults;
}

// Makes the same descent as CollectNames but lets fewer nodes off: static text, graphics and the
// edit field inside a combo box must have a name here as well.
void Walk(QAccessibleInterface* node, QStringList& unnamed, int depth = 0) {
    if (node == nullptr || !node->isValid() || depth > 40) return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    // Only the controls themselves: the rows and cells of a list are named by their text.
    const bool control = widget != nullptr && QAccessible::queryAccessibleInterface(widget) == node;
    if (control && !node->state().invisible && widget->isVisible() && NeedsName(node->role()) &&
        node->text(QAccessible::Name).trimmed().isEmpty()) {
        unnamed << QStringLiteral("%1 #%2 (role %3)")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                       .arg(static_cast<int>(node->role()));
    }
    if (node->role() == QAccessible::Table || node->role() == QAccessible::List || node->role() == QAccessible::Tree)
        return;
    for (int index = 0; index < node->childCount(); ++index) Walk(node->child(index), unnamed, depth + 1);
}

QStringList Unnamed(QWidget& top) {
    QStringList unnamed;
    Walk(QAccessible::queryAccessibleInterface(&top), unnamed);
    return unnamed;
}

// The widget must exist and have an accessible interface, since the returned pointer is used
// directly. The name is not trimmed, so the comparisons in the tests are exact.
QString NameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

}  // namespace

// Each test slot creates its own WindowDriver, so no window passes from one test or data row to
// the next. StartInLanguage is a plain private method, not a slot, which keeps Qt Test from
// running it as a test.
class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    void StartInLanguage(WindowDriver& d, const QString& language) {
        // The ini files are copied before Start(), so they already lie in the program folder when
        // the window comes up and SelectLanguage is called.
        const QDir data(QStringLiteral(VANTRO_SOURCE_DIR "/data"));
        for (const QString& file : data.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QVERIFY(QFile::copy(data.filePath(file), Q(d.ProgramFolder() / ToUtf8(file))));
        d.Start();
        d.Window().SelectLanguage(ToUtf8(language));
        // Everything shown: the folder lists too.
        if (!d.Action(command::kFolderLists)->isChecked()) d.Action(command::kFolderLists)->trigger();
    }

private slots:
    void EveryControlHasAName_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("sourceList");
        QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("Source folder")
                                 << QStringLiteral("Destination folder") << QStringLiteral("Source folder content");
        QTest::newRow("Deutsch") << QStringLiteral("Deutsch") << QStringLiteral("Quellordner")
                                 << QStringLiteral("Zielordner") << QStringLiteral("Inhalt des Quellordners");
    }
    void EveryControlHasAName() {
        QFETCH(QString, language);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, sourceList);
        WindowDriver d;
        StartInLanguage(d, language);
        QAccessible::setActive(true);
        const QStringList unnamed = Unnamed(d.Window());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        auto* sourceBox = d.Find<QComboBox>(control::kSourceFolder);
        QCOMPARE(NameOf(sourceBox), source);
        // The combo box and its edit field must answer with the same name. NameFaults below does
        // not report the pair as shared, because CollectNames passes over an edit field whose
        // parent is a combo box.
        QCOMPARE(NameOf(sourceBox->lineEdit()), source);
        QCOMPARE(NameOf(d.Find<QComboBox>(control::kDestinationFolder)->lineEdit()), destination);
        QCOMPARE(NameOf(d.Find<QWidget>(control::kSourceCatalogue)), sourceList);
        // The folder list's name begins with the name of the folder field but has to go on from
        // there: if the two were equal, NameFaults would report them as shared.
        QVERIFY(NameOf(d.Find<QWidget>(control::kSourceFolderList)).startsWith(source));
        QVERIFY(NameOf(d.Find<QWidget>(control::kDestinationCounter)).contains(QStringLiteral("0")));
        const QStringList faults = NameFaults(d.Window());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The combo boxes are labelled by the text beside them.
        for (const auto& [label, combo] : {std::pair{control::kEndActionLabel, control::kEndAction},
                                           std::pair{control::kSourceCaption, control::kSourceFolder},
                                           std::pair{control::kDestinationCaption, control::kDestinationFolder}}) {
            QWidget* labelWidget = d.Find<QWidget>(label);
            // The relations hold the interfaces that label the combo box, and the caption may
            // stand anywhere among them. A failure prints the combo box's numeric id.
            bool labelled = false;
            for (const auto& [other, relation] :
                 QAccessible::queryAccessibleInterface(d.Find<QWidget>(combo))->relations(QAccessible::Label))
                labelled = labelled || other->object() == labelWidget;
            QVERIFY2(labelled, qPrintable(QString::number(combo)));
        }
    }

    void EveryDialogControlHasAName_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("menuCommand");
        QTest::addColumn<QString>("dialog");
        for (const char* language : {"English", "Deutsch"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Options").arg(QString::fromUtf8(language))))
                << QString::fromUtf8(language) << int(command::kOptions) << QStringLiteral("145");
            QTest::newRow(qPrintable(QStringLiteral("%1, Language").arg(QString::fromUtf8(language))))
                << QString::fromUtf8(language) << int(command::kLanguage) << QStringLiteral("146");
            QTest::newRow(qPrintable(QStringLiteral("%1, Info").arg(QString::fromUtf8(language))))
                << QString::fromUtf8(language) << int(command::kInfo) << QStringLiteral("100");
        }
    }
    void EveryDialogControlHasAName() {
        QFETCH(QString, language);
        QFETCH(int, menuCommand);
        QFETCH(QString, dialog);
        WindowDriver d;
        StartInLanguage(d, language);
        QAccessible::setActive(true);
        // This text stands until the callback replaces it, so a dialog that was not visited cannot
        // pass for one without unnamed controls.
        QStringList unnamed{QStringLiteral("the dialog never came up")};
        QStringList faults;
        // The watcher must exist before the command is triggered. Its callback just gathers
        // results: QVERIFY returns from the function it stands in, so inside the lambda it would
        // not end the test.
        DialogWatcher watcher(dialog, [&](QDialog& shown) {
            unnamed = Unnamed(shown);
            faults = NameFaults(shown);
        });
        d.Action(menuCommand)->trigger();
        QVERIFY(watcher.Handled());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void TheSummaryDialogControlsHaveNames() {
        TwoTrees trees;
        trees.WriteSource("new.txt", "n");
        trees.WriteDestination("old.txt", "o");
        WindowDriver d;
        StartInLanguage(d, QStringLiteral("English"));
        // The summary needs the report option, so the test first switches it on through the
        // Options dialog. click() toggles the box rather than setting it.
        DialogWatcher options(QStringLiteral("145"), [](QDialog& shown) {
            Control<QCheckBox>(shown, ui::control::kOptionsShowReport)->click();
            QTest::mouseClick(Control<QPushButton>(shown, ui::control::kDialogOk), Qt::LeftButton);
        });
        d.Action(command::kOptions)->trigger();
        QVERIFY(options.Handled());
        d.TypeFolder(control::kSourceFolder, Q(trees.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        QAccessible::setActive(true);
        QStringList unnamed{QStringLiteral("the summary never came up")};
        DialogWatcher summary(QStringLiteral("131"), [&](QDialog& shown) { unnamed = Unnamed(shown); });
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QVERIFY(summary.Handled());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::AccessibilityTest, "accessibility_test")
#include "accessibility_test.moc"
