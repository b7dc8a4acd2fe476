// The window by keyboard alone: Tab through the lists, Enter and the sort key in them, Escape and
// Alt with a letter that no command has.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "window/catalogue_view.h"
#include "window/sparse_files.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Keeps the model's present row order, which is what the sorting test compares.
QStringList Names(const QAbstractItemModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    return names;
}

// The names are sorted, so two results are equal when the same rows are marked, whatever order the
// list has.
QStringList MarkedNames(const QAbstractItemModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
            names << model->index(row, 0).data().toString();
    }
    names.sort();
    return names;
}

}  // namespace

// QTest calls init and cleanup around every test function and every data row, so each case gets a
// fresh window and fresh trees and no mark, sort order or typed path carries over.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
    }
    void cleanup() {
        // The window goes first, while the folders it was given still exist.
        driver_.reset();
        trees_.reset();
    }

    void TabLeavesTheCatalogueLists_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("source, Tab") << int(control::kSourceCatalogue) << int(Qt::NoModifier);
        QTest::newRow("destination, Shift+Tab") << int(control::kDestinationCatalogue) << int(Qt::ShiftModifier);
    }
    void TabLeavesTheCatalogueLists() {
        QFETCH(int, list);
        QFETCH(int, modifiers);
        WindowDriver& d = *driver_;
        AnalyzeThreeFiles();
        // A widget gets the keyboard focus only in an active window, so the focus checks below
        // depend on this.
        QVERIFY(d.Activate());
        auto* view = d.Find<window::CatalogueView>(list);
        view->setFocus();
        // With a current cell set, a view that used Tab to walk its cells would move on to another
        // cell and keep the focus, which the last check would catch.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTRY_VERIFY(view->hasFocus());
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier still set, so the key has to
        // change together with the modifier.
        const Qt::Key key = modifiers == Qt::NoModifier ? Qt::Key_Tab : Qt::Key_Backtab;
        QTest::keyClick(view, key, static_cast<Qt::KeyboardModifiers>(modifiers));
        QTRY_VERIFY(!view->hasFocus());
    }

    // Enter in a list opens the selected row's file; it starts no Analyze, so the marks set by hand
    // stay as they are.
    void EnterInAListOpensTheRowAndKeepsTheMarks() {
        WindowDriver& d = *driver_;
        AnalyzeThreeFiles();
        QVERIFY(d.Activate());
        auto* view = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        QTRY_COMPARE(view->model()->rowCount(), 3);
        const QModelIndex second = view->model()->index(1, 0);
        QVERIFY(view->model()->setData(second, Qt::Unchecked, Qt::CheckStateRole));
        const QStringList marks = MarkedNames(view->model());
        // All three rows start out marked and one was unticked, so two are left. This makes sure
        // there is a mark set by hand that a new Analyze could undo.
        QCOMPARE(marks.size(), 2);
        view->setFocus();
        view->setCurrentIndex(second);
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Return);
        // The folder and the name are joined without a separator, so this relies on Source()
        // ending in one.
        QCOMPARE(d.OpenedPaths, QStringList{Q(trees_->Source()) + second.data().toString()});
        // A run started by mistake might begin a little later than the key press, so the test
        // gives it time before it checks that nothing is running.
        QTest::qWait(200);
        QVERIFY(!d.Window().Running());
        QCOMPARE(MarkedNames(view->model()), marks);
    }

    // The sort key sorts by the current cell's column, as a click on its header: again reverses.
    void SortKeySortsByTheCurrentColumn() {
        WindowDriver& d = *driver_;
        AnalyzeThreeFiles();
        QVERIFY(d.Activate());
        auto* view = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        QTRY_COMPARE(view->model()->rowCount(), 3);
        view->setFocus();
        // Column 1 orders the files by size: b.txt has 1 byte, c.txt 20 and a.txt 300. The first
        // key press therefore gives b, c, a and the second the reverse.
        view->setCurrentIndex(view->model()->index(0, 1));
        QTest::keyClick(view, window::CatalogueView::kSortKey);
        QCOMPARE(Names(view->model()), (QStringList{"b.txt", "c.txt", "a.txt"}));
        QTest::keyClick(view, window::CatalogueView::kSortKey);
        QCOMPARE(Names(view->model()), (QStringList{"a.txt", "c.txt", "b.txt"}));
        // The last sort was descending. On another column the key starts ascending again instead
        // of carrying that direction over.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, window::CatalogueView::kSortKey);
        QCOMPARE(Names(view->model()), (QStringList{"a.txt", "b.txt", "c.txt"}));
    }

    // Escape closes nothing, at rest or during a run (which goes on until Stop).
    void EscapeNeverClosesTheWindow() {
        WindowDriver& d = *driver_;
        QVERIFY(d.Activate());
        // Escape is tried on a button and in a text field, since each kind of widget handles keys
        // in its own way.
        QTest::keyClick(d.Find<QWidget>(control::kAnalyze), Qt::Key_Escape);
        QTest::keyClick(d.Find<QComboBox>(control::kSourceFolder)->lineEdit(), Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(!d.Window().Closed());
        QVERIFY(d.Window().isVisible());

        trees_->Folder.MakeFolder("source");
        trees_->Folder.MakeFolder("destination");
        // The run has to outlast the 600 ms wait below. The files in both trees together with the
        // content check give it that much work.
        WriteSparseFiles(trees_->Source(), 200);
        WriteSparseFiles(trees_->Destination(), 200);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        // Escape must arrive while the run is going, or this part would only repeat the check at
        // rest.
        QTRY_VERIFY(d.Window().Running());
        QTest::keyClick(d.Find<QWidget>(control::kStop), Qt::Key_Escape);
        QTest::qWait(600);
        // Still running after the wait means that Escape neither closed the window nor stopped the
        // run.
        QVERIFY(d.Window().Running());
        QVERIFY(!d.Window().Closed());
        d.Click(control::kStop);
        QVERIFY(d.WaitForIdle(5000));
        QVERIFY(d.Window().isVisible());
    }

    // Alt with a letter that no command has types nothing; Alt+O still gives its command.
    void AltWithALetterNeverTypesIntoAField_data() {
        QTest::addColumn<int>("field");
        QTest::newRow("source folder") << int(control::kSourceFolder);
        QTest::newRow("destination folder") << int(control::kDestinationFolder);
    }
    void AltWithALetterNeverTypesIntoAField() {
        QFETCH(int, field);
        WindowDriver& d = *driver_;
        QVERIFY(d.Activate());
        d.TypeFolder(field, QStringLiteral("/typed/"));
        QLineEdit* edit = d.Find<QComboBox>(field)->lineEdit();
        // The keys below are sent straight to this field, so it has to hold the focus as it would
        // for a real user.
        QTRY_VERIFY(edit->hasFocus());
        for (const Qt::Key key : {Qt::Key_X, Qt::Key_Q, Qt::Key_1}) QTest::keyClick(edit, key, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), QStringLiteral("/typed/"));
        // Plain typing does arrive, which shows that the text stayed the same because of Alt and
        // not because the field took no keys.
        QTest::keyClicks(edit, QStringLiteral("more"));
        QCOMPARE(edit->text(), QStringLiteral("/typed/more"));
        QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
        // The command shows itself by the one file dialog it asks for, and its letter must not
        // land in the field either.
        QCOMPARE(d.FileRequests.size(), std::size_t{1});
        QCOMPARE(edit->text(), QStringLiteral("/typed/more"));
    }

    // An "&" in a language's text gives its control a mnemonic: Alt with the letter works the
    // control (a check box toggles, a caption gives the focus to its list) and types nothing.
    void MnemonicsOfTheInterfaceTexts() {
        WindowDriver& d = *driver_;
        // The "&" makes Z the letter of the check box and A the letter of the caption. The texts
        // are applied after Start, to a window that is already built.
        const std::string language = trees_->Folder.WriteFile("Vantro_Test.ini",
                                                              "FrmMain.m_CHKCheckSize=\"Replace by si&ze\"\r\n"
                                                              "FrmMain.m_LBLEndAction=\"&After processing:\"\r\n");
        d.Window().ApplyTexts(language);
        QVERIFY(d.Activate());
        auto* checkSize = d.Find<QCheckBox>(control::kCheckSize);
        // The test compares with the state found here, so it does not depend on whether the box
        // starts ticked.
        const bool before = checkSize->isChecked();
        d.TypeFolder(control::kSourceFolder, QStringLiteral("/typed/"));
        QLineEdit* edit = d.Find<QComboBox>(control::kSourceFolder)->lineEdit();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(checkSize->isChecked(), !before);
        QCOMPARE(edit->text(), QStringLiteral("/typed/"));
        // Working the check box may have moved the focus away from the folder field, so the key
        // goes to whichever widget has it now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        // A label cannot be worked itself; Qt passes its mnemonic on to the widget set as its
        // buddy, here the list beside the caption.
        QTRY_VERIFY(d.Find<QComboBox>(control::kEndAction)->hasFocus());
    }

private:
    // The order of writing (c, a, b), of names (a, b, c) and of sizes (b, c, a) all differ, so a
    // test can tell which one a list follows. The destination stays empty.
    void AnalyzeThreeFiles() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("c.txt", std::string(20, 'c'));
        trees_->WriteSource("a.txt", std::string(300, 'a'));
        trees_->WriteSource("b.txt", "b");
        trees_->Folder.MakeFolder("destination");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        // A failed QVERIFY returns from this helper only and the calling test goes on, which is
        // why some callers check the row count again.
        QVERIFY(d.WaitForIdle());
    }

    // Members are destroyed in reverse order, so the window goes before the trees here too, as in
    // cleanup.
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::KeyboardTest, "keyboard_test")
#include "keyboard_test.moc"
