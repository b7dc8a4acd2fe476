// The result summary after an Analyze with "Show report when done": its counts and lists, the
// message for identical folders, and the run waiting until the window is closed.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ui/resource_numbers.h"
#include "window/dialog_test_support.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

namespace id = ui::control;

// Sorts the first-column texts, so an expected list has to be written in sorted order and says
// nothing about the order on screen. The control must exist in the dialog: Control() gives null
// for an unknown number, and the result is used at once.
QStringList ListedNames(QDialog& dialog, int list) {
    QAbstractItemModel* model = Control<QListView>(dialog, list)->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    names.sort();
    return names;
}

QString LabelText(QDialog& dialog, int label) {
    return Control<QLabel>(dialog, label)->text();
}

}  // namespace

// A test fills the trees first, then starts the window, sets up a DialogWatcher and only then
// clicks Analyze. The watcher polls from a timer, so it has to stay in scope until the run is
// over. Checks that fail inside a handler leave only the handler, which is why results are checked
// again after the run.
class DialogSummaryTest : public QObject {
    Q_OBJECT

private:
    // Turns the option on through the real options dialog and then types both folders. click()
    // toggles the box, so this counts on the option being off in a freshly started window; the
    // check of ShowReport below would catch the opposite.
    void StartWithReportOn() {
        driver_->Start();
        // Has to exist before the command is triggered, because the dialog's own event loop holds
        // up trigger() until the dialog is closed.
        DialogWatcher options(QStringLiteral("145"), [](QDialog& dialog) {
            Control<QCheckBox>(dialog, id::kOptionsShowReport)->click();
            QTest::mouseClick(Control<QPushButton>(dialog, id::kDialogOk), Qt::LeftButton);
        });
        driver_->Action(command::kOptions)->trigger();
        QVERIFY(options.Handled());
        QVERIFY(driver_->Window().Model().Settings.ShowReport);
        driver_->TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        driver_->TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
    }

    // cleanup() drops the driver before the trees, so the window is gone before the folders it was
    // pointed at.
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;

private slots:
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        driver_ = std::make_unique<WindowDriver>();
    }
    void cleanup() {
        driver_.reset();
        trees_.reset();
    }

    // Only old1.txt, old2.txt and the folder gone/ exist in the destination alone, which makes 0
    // to add and 3 to delete. same.txt has the same content on both sides and its time matched, so
    // it must show up in neither list.
    void ListsThePendingDeletionsWhileTheRunWaits() {
        trees_->WriteSource("same.txt", "same");
        trees_->WriteDestination("same.txt", "same");
        trees_->WriteDestination("old1.txt", "1");
        trees_->WriteDestination("old2.txt", "2");
        trees_->Folder.MakeFolder("destination/gone");
        trees_->MatchTime("same.txt");
        trees_->MatchTime("");
        StartWithReportOn();
        driver_->Find<QCheckBox>(control::kEmptyFolders)->setChecked(true);
        // Set only at the end of the handler's checks. If one of them fails, it stays false, the
        // button is not clicked and the watcher rejects the dialog so that the run can still
        // finish.
        bool runWaited = false;
        DialogWatcher summary(QStringLiteral("131"), [&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Analyze summary"));
            QCOMPARE(LabelText(dialog, id::kSummaryTotal),
                     QStringLiteral("Total amount of file operations pending: 3"));
            QCOMPARE(LabelText(dialog, id::kSummaryAddCaption),
                     QStringLiteral("0 file(s) have to be added/updated in destination folder"));
            QCOMPARE(LabelText(dialog, id::kSummaryDeleteCaption),
                     QStringLiteral("3 file(s) have to be deleted from destination folder"));
            QCOMPARE(ListedNames(dialog, id::kSummaryAddList), QStringList());
            // The folder is told from the files by its trailing slash and is included in the
            // caption's count of 3.
            QCOMPARE(ListedNames(dialog, id::kSummaryDeleteList), (QStringList{"gone/", "old1.txt", "old2.txt"}));
            QCOMPARE(Control<QPushButton>(dialog, id::kDialogOk)->text(), QStringLiteral("OK"));
            // The worker is still in its run: the controls stay locked until the window closes.
            runWaited = driver_->Window().Running() && !driver_->Find<QPushButton>(control::kAnalyze)->isEnabled();
            QTest::mouseClick(Control<QPushButton>(dialog, id::kDialogOk), Qt::LeftButton);
        });
        driver_->Click(control::kAnalyze);
        QVERIFY(driver_->WaitForIdle());
        QVERIFY(summary.Handled());
        QVERIFY(runWaited);
        QVERIFY(driver_->BoxTexts.isEmpty());
        // Retried, as the final status may reach the line a little after the run has gone idle.
        QTRY_COMPARE(driver_->Status(), QStringLiteral("Analyze done. (00:00:00)"));
    }

    // 2500 source files plus one file to delete give a total of 2501. The numbering runs from 0 to
    // 2499, so looking for file0 and file2499 covers both ends of the list.
    void ShowsEveryNameOfALongList() {
        constexpr int kFiles = 2500;
        for (int index = 0; index < kFiles; ++index)
            trees_->WriteSource("many/file" + std::to_string(index) + ".txt", "x");
        trees_->WriteDestination("extra.txt", "e");
        StartWithReportOn();
        DialogWatcher summary(QStringLiteral("131"), [&](QDialog& dialog) {
            QAbstractItemModel* added = Control<QListView>(dialog, id::kSummaryAddList)->model();
            // Checks the model's consistency as soon as it is built and reports a violation as a
            // failure of this test.
            QAbstractItemModelTester tester(added, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // The full number must be there at once; a model that hands out its rows in batches
            // would report fewer here.
            QCOMPARE(added->rowCount(), kFiles);
            QCOMPARE(LabelText(dialog, id::kSummaryTotal),
                     QStringLiteral("Total amount of file operations pending: %1").arg(kFiles + 1));
            QCOMPARE(LabelText(dialog, id::kSummaryAddCaption),
                     QStringLiteral("%1 file(s) have to be added/updated in destination folder").arg(kFiles));
            const QStringList names = ListedNames(dialog, id::kSummaryAddList);
            QVERIFY(names.contains(QStringLiteral("many/file0.txt")));
            QVERIFY(names.contains(QStringLiteral("many/file2499.txt")));
            QCOMPARE(ListedNames(dialog, id::kSummaryDeleteList), QStringList{"extra.txt"});
            SaveScreenshotIfAsked(dialog, QStringLiteral("screenshot-summary"));
            dialog.accept();
        });
        driver_->Click(control::kAnalyze);
        QVERIFY(driver_->WaitForIdle());
        QVERIFY(summary.Handled());
    }

    // One file to add and one to delete make sure that there is a summary to show when the window
    // is asked to close.
    void ClosingTheProgramMeanwhileClosesTheSummaryAndEndsTheRun() {
        trees_->WriteSource("new.txt", "n");
        trees_->WriteDestination("old.txt", "o");
        StartWithReportOn();
        // Goes null by itself when the dialog is destroyed, so the check at the end holds whether
        // the dialog was deleted or merely hidden.
        QPointer<QDialog> shown;
        DialogWatcher summary(
            QStringLiteral("131"),
            [&](QDialog& dialog) {
                shown = &dialog;
                driver_->Window().close();
            },
            DialogWatcher::Afterwards::LeaveOpen);
        driver_->Click(control::kAnalyze);
        QTRY_VERIFY(summary.Handled());
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Window().Closed(), 10000);
        QVERIFY(shown.isNull() || !shown->isVisible());
        QVERIFY(!driver_->Window().Running());
    }

    // The watcher is here to show that no summary came up. Should one appear, its accept() lets
    // the run end, and the check of Handled() fails instead of the test hanging.
    void IdenticalFoldersGiveOnlyTheMessage() {
        trees_->WriteSource("same.txt", "same");
        trees_->WriteDestination("same.txt", "same");
        StartWithReportOn();
        DialogWatcher summary(QStringLiteral("131"), [](QDialog& dialog) { dialog.accept(); });
        driver_->Click(control::kAnalyze);
        QVERIFY(driver_->WaitForIdle());
        QVERIFY(!summary.Handled());
        // Comparing the whole list also shows that there was just one box.
        QCOMPARE(driver_->BoxTexts, QStringList{"The folder contents are identical (concerning the settings!)"});
        QCOMPARE(driver_->BoxTitles, QStringList{"Vantro"});
    }

    // Skips StartWithReportOn(), so the option keeps its initial state. Two operations are
    // pending, which means the missing summary is not due to an empty result.
    void WithTheReportOffNothingIsShown() {
        trees_->WriteSource("new.txt", "n");
        trees_->WriteDestination("old.txt", "o");
        driver_->Start();
        driver_->TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        driver_->TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        DialogWatcher summary(QStringLiteral("131"), [](QDialog& dialog) { dialog.accept(); });
        driver_->Click(control::kAnalyze);
        QVERIFY(driver_->WaitForIdle());
        // The watcher looks every 10 ms, so 50 ms leaves it about five more looks for a summary
        // that opens late.
        QTest::qWait(50);
        QVERIFY(!summary.Handled());
        QVERIFY(driver_->BoxTexts.isEmpty());
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::DialogSummaryTest, "dialog_summary_test")
#include "dialog_summary_test.moc"
