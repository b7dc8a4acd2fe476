// Execute and Synchronize with the confirmation box answered by the user, Stop during a long run and
// closing the window while a run works.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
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

// True for a folder as well as for a file.
bool Exists(const std::string& path) {
    return QFileInfo::exists(Q(path));
}

}  // namespace

class ExecuteTest : public QObject {
    Q_OBJECT

private slots:
    // Both folders are typed here, so a test can click a command straight away. It may still add
    // files to the trees, provided it does so before it starts the run.
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        trees_->WriteSource("1.txt", "one");
        trees_->WriteSource("2.txt", "two");
        trees_->WriteSource("3.txt", "three");
        trees_->WriteDestination("extra.txt", "x");
        trees_->MatchTime("");
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
        driver_->TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        driver_->TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
    }
    // The driver goes first, so that its window no longer exists when the trees are removed.
    void cleanup() {
        driver_.reset();
        trees_.reset();
    }

    // The column questions is the number of boxes the run may show, so a row fails on a question
    // too many as well as on one too few.
    void ConfirmationAnswersDecideEachOperation_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<bool>("extraRemoved");
        QTest::addColumn<int>("questions");
        // Yes to all asks once for the whole pair, both phases.
        QTest::newRow("yes to all") << QStringList{"YesToAll"} << QStringList{"1.txt", "2.txt", "3.txt"} << true << 1;
        // No keeps the row and goes on; Cancel ends the plan without touching the rest.
        QTest::newRow("yes, no, cancel") << QStringList{"Yes", "No", "Cancel"} << QStringList{"1.txt"} << false << 3;
        // Three copies and one deletion make four questions, and with No to all four both trees
        // stay as they were.
        QTest::newRow("no to every file") << QStringList{"No", "No", "No", "No"} << QStringList{} << false << 4;
    }
    void ConfirmationAnswersDecideEachOperation() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, copied);
        QFETCH(bool, extraRemoved);
        QFETCH(int, questions);
        WindowDriver& d = *driver_;
        QVERIFY(d.Find<QCheckBox>(control::kAskOperation)->isChecked());
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        for (const QString& answer : answers) d.BoxAnswers.push_back(answer);
        d.Click(control::kExecute);
        QVERIFY(d.WaitForIdle());
        // The count comes first: it prints the status line and the box texts when it is wrong, and
        // it guards the calls to front() below, as no row expects 0 questions.
        QVERIFY2(d.BoxTexts.size() == questions,
                 qPrintable(d.TextOf(control::kStatusLine) + u'|' + d.BoxTexts.join(u'|')));
        QCOMPARE(d.BoxTitles.front(), QStringLiteral("Confirmation"));
        QVERIFY(d.BoxTexts.front().startsWith(QStringLiteral("Sure to copy file '") + Q(trees_->Source())));
        // Checks both directions: a name in copied must exist in the destination, and a name left
        // out must not. For "yes, no, cancel" that means 1.txt is there while 2.txt and 3.txt are
        // missing.
        for (const char* name : {"1.txt", "2.txt", "3.txt"})
            QCOMPARE(Exists(trees_->Destination() + name), copied.contains(QString::fromLatin1(name)));
        QCOMPARE(!Exists(trees_->Destination() + "extra.txt"), extraRemoved);
    }

    void ConfirmationBoxHasTheFourCaptionedButtons() {
        WindowDriver& d = *driver_;
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        d.InspectBox = [&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) buttons << button->text();
            icon = box.icon();
            // Cancel ends the plan at the first question. With No, the next box would add its four
            // captions to the same list and the comparison below would fail.
            d.BoxAnswers.push_back(QStringLiteral("Cancel"));
        };
        d.Click(control::kExecute);
        QVERIFY(d.WaitForIdle());
        QCOMPARE(icon, QMessageBox::Question);
        // In the order of the question.
        QCOMPARE(buttons, (QStringList{"Yes", "Yes to all", "No", "Cancel"}));
    }

    // Stops a run that is well under way and checks which controls are locked until then.
    void StopEndsALongAnalyze() {
        WindowDriver& d = *driver_;
        // 64 << 20 is 67108864 bytes, or 64 MiB, so 400 files come to 25 GiB a side to compare by
        // content. Being sparse, they take up little room on the disk.
        WriteSparseFiles(trees_->Source(), 400, 64 << 20);
        WriteSparseFiles(trees_->Destination(), 400, 64 << 20);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.Click(control::kAnalyze);
        // The Stop button appears with the run, so waiting for it makes sure that the locked
        // controls below are looked at during the run and not before it.
        QTRY_VERIFY(d.Find<QPushButton>(control::kStop)->isVisible());
        QVERIFY(!d.Find<QPushButton>(control::kAnalyze)->isEnabled());
        QVERIFY(!d.Action(command::kOpenTask)->isEnabled());
        QVERIFY(d.Action(command::kHelp)->isEnabled());
        // The title may lead with how far the run is.
        QVERIFY(d.Window().windowTitle().endsWith(QStringLiteral("Vantro - Analyze")));
        // Waits until files are being compared, so that Stop interrupts real work and not just the
        // start of the run.
        QTRY_VERIFY(d.TextOf(control::kStatusLine).startsWith(QStringLiteral("Checking")));
        d.Click(control::kStop);
        // The limit is part of the test: a Stop noticed only after the whole comparison would
        // exceed it.
        QVERIFY(d.WaitForIdle(5000));
        // Only the beginning is compared, because the time in the brackets depends on when the
        // stop took effect.
        QTRY_VERIFY(d.TextOf(control::kStatusLine).startsWith(QStringLiteral("Analyze interrupted. (")));
        QVERIFY(!d.Find<QPushButton>(control::kStop)->isVisible());
    }

    // A stop requested while idle must not be kept for later: the Analyze that follows has to end
    // as done and not as interrupted.
    void StopWithoutARunChangesNothing() {
        WindowDriver& d = *driver_;
        d.Window().RequestStop();
        QVERIFY(!d.Window().Running());
        QCOMPARE(d.TextOf(control::kStatusLine), QString());
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QTRY_COMPARE(d.Status(), QStringLiteral("Analyze done. (00:00:00)"));
    }

    void ClosingDuringARunStopsItAndSavesTheSettings() {
        WindowDriver& d = *driver_;
        WriteSparseFiles(trees_->Source(), 400, 64 << 20);
        WriteSparseFiles(trees_->Destination(), 400, 64 << 20);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.Click(control::kAnalyze);
        QTRY_VERIFY(d.TextOf(control::kStatusLine).startsWith(QStringLiteral("Checking")));
        QElapsedTimer timer;
        timer.start();
        // Timed from a point where the comparison is known to be running, so the 5 seconds cover
        // stopping the run and closing the window.
        QVERIFY(d.Close());
        QVERIFY2(timer.elapsed() < 5000, std::to_string(timer.elapsed()).c_str());
        // Read only after the close, which is what saves the settings. CheckContent was changed in
        // this test, so finding it as 1 shows that the current state was written.
        const std::string settings = ReadWholeFile(d.SettingsPath());
        QVERIFY(settings.find("<CheckContent>1</CheckContent>") != std::string::npos);
    }

    void ClosingWhileAQuestionWaitsAnswersItCancel() {
        WindowDriver& d = *driver_;
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        // The first question is answered Yes; the window is asked to close (as the end action or a
        // session's end would) while the second one is up.
        d.BoxAnswers.push_back(QStringLiteral("Yes"));
        d.InspectBox = [&](QMessageBox&) {
            // BoxTexts already contains the box being inspected: its size is 1 at the first
            // question, which goes on to its Yes, and 2 at the second.
            if (d.BoxTexts.size() < 2) return;
            // Nobody answers this one: the closing window must not wait for it.
            d.AnswerBoxes = false;
            d.Window().close();
        };
        d.Click(control::kExecute);
        QTRY_VERIFY_WITH_TIMEOUT(d.Window().Closed(), 5000);
        // A third question would mean that the close had counted as No and the plan had gone on;
        // as Cancel it ends the plan here.
        QCOMPARE(d.BoxTexts.size(), 2);
        int copied = 0;
        for (const char* name : {"1.txt", "2.txt", "3.txt"}) copied += Exists(trees_->Destination() + name) ? 1 : 0;
        // The one copy comes from the Yes to the first question.
        QCOMPARE(copied, 1);
    }

    // The first pair comes from the fields as init() left them. They are then overwritten with the
    // second pair and added again, so adding has to come before typing. The run must copy and
    // delete in the first pair and still go on to the second.
    void SynchronizeWorksThroughTheFolderListPairs() {
        WindowDriver& d = *driver_;
        TwoTrees second;
        second.WriteSource("second.txt", "2nd");
        // Nothing is written to the second destination, so its folder has to be made separately.
        second.Folder.MakeFolder("destination");
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        // Shown by default.
        QVERIFY(d.Action(command::kFolderLists)->isChecked());
        QVERIFY(d.Find<QListWidget>(control::kSourceFolderList)->isVisible());
        d.Click(control::kSourceAddFolder);
        d.Click(control::kDestinationAddFolder);
        d.TypeFolder(control::kSourceFolder, Q(second.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(second.Destination()));
        d.Click(control::kSourceAddFolder);
        d.Click(control::kDestinationAddFolder);
        QCOMPARE(d.Find<QListWidget>(control::kSourceFolderList)->count(), 2);
        d.Click(control::kSynchronize);
        QVERIFY(d.WaitForIdle());
        QVERIFY(Exists(trees_->Destination() + "3.txt"));
        QVERIFY(!Exists(trees_->Destination() + "extra.txt"));
        QVERIFY(Exists(second.Destination() + "second.txt"));
        QTRY_COMPARE(d.Status(), QStringLiteral("Synchronization done. (00:00:00)"));
    }

    void EndActionCloseProgramClosesAfterSynchronize() {
        WindowDriver& d = *driver_;
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        // Chosen by position: 1 closes the program, and the tests below use 2 for shutting down. A
        // new order of the entries would make these tests check something else.
        d.Find<QComboBox>(control::kEndAction)->setCurrentIndex(1);
        d.Click(control::kSynchronize);
        QTRY_VERIFY_WITH_TIMEOUT(d.Window().Closed(), 10000);
        QVERIFY(Exists(trees_->Destination() + "1.txt"));
        // Closing the program must not start a system command; only the shutdown does.
        QVERIFY(d.StartedCommands.empty());
        QVERIFY(ReadWholeFile(d.SettingsPath()).find("<EndAction>1</EndAction>") != std::string::npos);
    }

    // The driver records the command in StartedCommands, so the test sees exactly one start and
    // then the window closing.
    void EndActionShutDownStartsTheCommandThroughTheSeam() {
        WindowDriver& d = *driver_;
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.Find<QComboBox>(control::kEndAction)->setCurrentIndex(2);
        d.Click(control::kSynchronize);
        QTRY_VERIFY_WITH_TIMEOUT(d.Window().Closed(), 10000);
        QCOMPARE(d.StartedCommands.size(), std::size_t{1});
    }

    // A shutdown that failed says why, in a box and in the error log, and the window stays.
    void AFailedShutDownSaysSoAndTheWindowStays() {
        WindowDriver& d = *driver_;
        // Makes the recorded command report a failure. The text is the reason and must turn up
        // word for word behind the colon of the message.
        d.CommandAnswer = {false, "systemctl ended with exit status 1 (Access denied)"};
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.Find<QComboBox>(control::kEndAction)->setCurrentIndex(2);
        d.Click(control::kSynchronize);
        QVERIFY(d.WaitForIdle());
        const QString message =
            QStringLiteral("The computer could not be shut down: systemctl ended with exit status 1 (Access denied)");
        // The failure is itself an entry of the error log, which the message counts.
        QTRY_COMPARE(d.BoxTexts, QStringList{message + "\n\n1 problem(s) were written to the error log."});
        QCOMPARE(d.StartedCommands.size(), std::size_t{1});
        // A close could still be on its way at this point, so the test gives it 300 ms before it
        // checks that the window has stayed.
        QTest::qWait(300);
        QVERIFY(!d.Window().Closed());
        QVERIFY(d.Window().isVisible());
        // Opening the log through its command yields the path, and the file found there must hold
        // the same message as the box.
        d.Action(command::kViewErrorLog)->trigger();
        QCOMPARE(d.OpenedPaths.size(), 1);
        QVERIFY(ReadWholeFile(ToUtf8(d.OpenedPaths.front())).find(ToUtf8(message)) != std::string::npos);
    }

private:
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::ExecuteTest, "execute_test")
#include "execute_test.moc"
