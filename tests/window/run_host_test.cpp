// The window's run host: a flood of updates from a worker reaches the screen as a few refreshes with
// the latest values, questions wait for the window's answer, and a closing window answers at once.
#include <QTest>

#include <atomic>
#include <cerrno>
#include <thread>

#include "engine/run_failure.h"
#include "support/layer_names.h"
#include "window/host_screen.h"
#include "window/window_run_host.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Stands in for the window: it records what the host passes on, so a test compares fields instead
// of widgets. The fields are plain and have no lock, so a test reads them on its own thread, after
// a Flush, after the worker is joined or while it handles events itself.
class CountingScreen final : public window::HostScreen {
public:
    void ShowLocked(bool locked) override { Locks.push_back(locked); }
    // Counts each call, even one that repeats the same text, because the number of refreshes is
    // what the flood test limits.
    void ShowStatus(const std::string& text) override {
        ++StatusShown;
        Status = text;
    }
    void ShowCaption(CaptionSide side, const std::string& text) override {
        (side == CaptionSide::Source ? SourceCaption : DestinationCaption) = text;
    }
    void ShowCounter(CaptionSide, const std::string&) override {}
    void ShowProgressRange(std::size_t maximum) override { ProgressMaximum = maximum; }
    void ShowProgressPosition(std::size_t position) override { ProgressPosition = position; }
    void ShowElapsed(const std::string&) override {}
    void ShowTitle(const std::string& text) override { Title = text; }
    // Notes whether the call arrived on the application's thread, then answers YesToAll, a value
    // no test uses as a starting value, so finding it in a worker proves the answer travelled
    // back.
    ConfirmAnswer AskConfirmation(const std::string& question) override {
        Questions.push_back(question);
        OnWindowThread = QThread::currentThread() == qApp->thread();
        return ConfirmAnswer::YesToAll;
    }
    void ShowMessageBox(const std::string& text, MessageIcon) override { Messages.push_back(text); }
    void ShowResultSummaryWindow() override { ++Summaries; }

    std::vector<bool> Locks;
    int StatusShown = 0;
    std::string Status;
    std::string SourceCaption;
    std::string DestinationCaption;
    std::size_t ProgressMaximum = 0;
    std::size_t ProgressPosition = 0;
    std::string Title;
    std::vector<std::string> Questions;
    bool OnWindowThread = false;
    std::vector<std::string> Messages;
    int Summaries = 0;
};

}  // namespace

// Each slot builds its own screen and host. The screen is declared first, so it outlives the host
// that refers to it.
class RunHostTest : public QObject {
    Q_OBJECT

private slots:
    // Everything here runs on the test's own thread, and each Flush brings the pending values to
    // the screen before they are compared.
    void CopyPhaseBarCountsBytesUntilTheNextPhase() {
        CountingScreen screen;
        window::WindowRunHost host(screen);
        constexpr std::int64_t kBig = std::int64_t{64} << 20;
        host.LockControls();
        host.SetProgressRange(2);  // the copy phase's entries
        // From here the bar's maximum is the byte total, 67108864 + 10 = 67108874, and no longer
        // the 2 entries set just before.
        host.SetBytesToCopy(kBig + 10);
        host.SetProgressPosition(1);  // the big file's turn comes: no bytes moved yet
        host.Flush();
        QCOMPARE(screen.ProgressMaximum, std::size_t(kBig + 10));
        QCOMPARE(screen.ProgressPosition, std::size_t{0});
        host.FileBytesCopied("big.bin", kBig / 4, kBig);
        host.Flush();
        QCOMPARE(screen.ProgressPosition, std::size_t(kBig / 4));
        // Carrying out the entry counts its full size, so the bar goes from a quarter, 16777216,
        // to 67108864 without further byte reports.
        host.EntryCarriedOut({CarriedOutEntry::Operation::Copy, "big.bin", true, {}, kBig});
        host.FileBytesCopied("small.txt", 10, 10);  // small files count once carried out
        host.Flush();
        QCOMPARE(screen.ProgressPosition, std::size_t(kBig));
        const RunFailure full = EntryFailure(FailureKind::Create, CaptionSide::Destination, "/d/", "small.txt",
                                             OsError{ENOSPC, "write", "/d/small.txt"});
        // A failed copy counts its 10 bytes too; otherwise the bar could not reach its maximum
        // after a failure.
        host.EntryCarriedOut({CarriedOutEntry::Operation::Copy, "small.txt", false, &full, 10});
        host.Flush();
        QCOMPARE(screen.ProgressPosition, std::size_t(kBig + 10));
        // The delete phase counts its entries again.
        host.SetProgressRange(3);
        host.SetProgressPosition(2);
        host.Flush();
        QCOMPARE(screen.ProgressMaximum, std::size_t{3});
        QCOMPARE(screen.ProgressPosition, std::size_t{2});
    }

    // The worker makes three updates for each of 200000 rows while this thread handles events.
    void FloodOfUpdatesIsShownAsFewRefreshesWithTheLatestValues() {
        CountingScreen screen;
        window::WindowRunHost host(screen);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            host.LockControls();
            host.SetProgressRange(200000);
            for (int index = 1; index <= 200000; ++index) {
                host.SetStatus("row " + std::to_string(index));
                host.SetCaption(CaptionSide::Source, "Source folder: " + std::to_string(index) + " item(s)");
                host.SetProgressPosition(static_cast<std::size_t>(index));
            }
            host.SetStatus("Analyze done. (00:00:01)");
            host.UnlockControls();
            done = true;
        });
        // QTRY_VERIFY keeps handling events while it waits, so refreshes can happen during the
        // flood and not only after it.
        QTRY_VERIFY(done.load());
        worker.join();
        // The last refresh may come after the worker has ended, so this comparison retries. The
        // ones below do not: caption, progress, title and lock must have arrived by the time the
        // final status shows.
        QTRY_COMPARE(screen.Status, std::string("Analyze done. (00:00:01)"));
        QCOMPARE(screen.SourceCaption, std::string("Source folder: 200000 item(s)"));
        QCOMPARE(screen.ProgressMaximum, std::size_t{200000});
        QCOMPARE(screen.ProgressPosition, std::size_t{200000});
        QCOMPARE(screen.Title, std::string("Vantro"));
        QVERIFY(!screen.Locks.empty());
        QCOMPARE(screen.Locks.back(), false);
        // A handful of refreshes, not one per row.
        QVERIFY2(screen.StatusShown < 1000, std::to_string(screen.StatusShown).c_str());
    }

    void LockClearsTheStatusBeforeLaterUpdates() {
        CountingScreen screen;
        window::WindowRunHost host(screen);
        // This text may still be pending when the lock comes, and must not turn up on the screen
        // after it.
        host.SetStatus("previous run's end message");
        host.LockControls();
        QCOMPARE(screen.Status, std::string());
        host.SetStatus("Scanning source folder for files");
        host.Flush();
        QCOMPARE(screen.Status, std::string("Scanning source folder for files"));
    }

    void QuestionsWaitForTheWindowsAnswer() {
        CountingScreen screen;
        window::WindowRunHost host(screen);
        std::atomic<int> answer{-1};
        std::thread worker([&] {
            host.SetStatus("Copying files from source folder [1/1]: a.txt ");
            answer = static_cast<int>(host.Confirm("Sure to copy file '/s/a.txt'?"));
        });
        // This wait has to come before the join: the worker is held in Confirm until this thread
        // handles events and asks the question, so joining first would block both for good.
        QTRY_VERIFY(answer.load() >= 0);
        worker.join();
        QCOMPARE(answer.load(), static_cast<int>(ConfirmAnswer::YesToAll));
        QVERIFY(screen.OnWindowThread);
        QCOMPARE(screen.Questions, std::vector<std::string>{"Sure to copy file '/s/a.txt'?"});
        // The question showed with the status line of its entry.
        QCOMPARE(screen.Status, std::string("Copying files from source folder [1/1]: a.txt "));
    }

    void ClosingWindowAnswersCancelWithoutAsking() {
        CountingScreen screen;
        window::WindowRunHost host(screen);
        host.SetClosing();
        // Starts as Yes, so the Cancel compared below can only come from the host. The plain
        // variable is enough because it is read after the join.
        ConfirmAnswer answer = ConfirmAnswer::Yes;
        std::thread worker([&] {
            answer = host.Confirm("Sure to delete file '/d/x'?");
            host.ShowMessage("Synchronization done.", MessageIcon::Information);
            host.ShowResultSummary();
        });
        worker.join();  // no event loop needed: nothing waits for the window
        QCOMPARE(answer, ConfirmAnswer::Cancel);
        QVERIFY(screen.Questions.empty());
        QVERIFY(screen.Messages.empty());
        QCOMPARE(screen.Summaries, 0);
    }

    void MirrorsOfAskOperationAndEndActionAreReadFromAnyThread() {
        CountingScreen screen;
        window::WindowRunHost host(screen);
        host.SetAskOperation(false);
        host.SetEndActionIndex(2);
        // Both start with values other than the ones set above, so a read that returned nothing
        // new would show.
        bool ask = true;
        int endAction = -1;
        std::thread worker([&] {
            ask = host.AskOperationChecked();
            endAction = host.EndActionIndex();
        });
        worker.join();
        QCOMPARE(ask, false);
        QCOMPARE(endAction, 2);
    }
};

}  // namespace vantro::testing

// QTest finds the slots through the class's meta-object. As the class is defined in a .cpp file,
// the code moc generates for it is included after it.
VANTRO_WINDOW_TEST(vantro::testing::RunHostTest, "run_host_test")
#include "run_host_test.moc"
