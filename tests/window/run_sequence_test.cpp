// The window's run sequence: one run at a time, no start once a close is asked for, a close during a
// run that waits for the worker (250 ms, then polls) before the session is saved once, busy until the
// run's end is shown, and what a refused start leads to with and without a person at the screen.
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "run/job_runner.h"
#include "support/layer_names.h"
#include "support/temp_folder.h"
#include "sync/run_logs.h"
#include "ui/language_catalogue.h"
#include "ui/startup_plan.h"
#include "window/host_screen.h"
#include "window/run_sequence.h"
#include "window/window_run_host.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

using window::RunSequence;
using window::ScreenPresence;

class QuietScreen final : public window::HostScreen {
public:
    void ShowLocked(bool) override {}
    void ShowStatus(const std::string&) override {}
    void ShowCaption(CaptionSide, const std::string&) override {}
    void ShowCounter(CaptionSide, const std::string&) override {}
    void ShowProgressRange(std::size_t) override {}
    void ShowProgressPosition(std::size_t) override {}
    void ShowElapsed(const std::string&) override {}
    void ShowTitle(const std::string&) override {}
    ConfirmAnswer AskConfirmation(const std::string&) override { return ConfirmAnswer::Cancel; }
    void ShowMessageBox(const std::string& text, MessageIcon) override { Messages.push_back(text); }
    void ShowResultSummaryWindow() override {}

    std::vector<std::string> Messages;
};

// The window as the sequence sees it: every call is written down in order.
class RecordingWindow final : public window::RunWindow {
public:
    FolderSelection TakeSelection() override {
        Calls.emplace_back("TakeSelection");
        return Selection;
    }
    void FollowRefusal(RefusalFollowUp followUp) override {
        Calls.emplace_back("FollowRefusal");
        FollowUps.push_back(followUp);
    }
    void FollowRun() override { Calls.emplace_back("FollowRun"); }
    void ShowRunEnd() override { Calls.emplace_back("ShowRunEnd"); }
    void DismissOpenBoxes() override { Calls.emplace_back("DismissOpenBoxes"); }
    void SaveSession() override { Calls.emplace_back("SaveSession"); }
    void CloseWindow() override {
        Calls.emplace_back("CloseWindow");
        // As QWidget::close does: the close event asks the sequence again.
        if (Sequence) ClosedWhenAsked.push_back(Sequence->MayClose());
    }

    [[nodiscard]] int Count(const std::string& call) const {
        return static_cast<int>(std::count(Calls.begin(), Calls.end(), call));
    }

    FolderSelection Selection;
    RunSequence* Sequence = nullptr;
    std::vector<std::string> Calls;
    std::vector<RefusalFollowUp> FollowUps;
    std::vector<bool> ClosedWhenAsked;
};

// A runner over two real, empty folders whose scan holds the worker until it is let go (or, if
// `HonourStop`, until a stop is asked for).
struct Rig {
    explicit Rig(ScreenPresence presence = ScreenPresence::Person) : Runs(State, Host, presence, Window) {
        Window.Selection = {Source.Path(), Destination.Path(), {}, {}};
        Window.Sequence = &Runs;
        JobSteps steps = StandardJobSteps();
        steps.Scan = [this](JobContext&, const Roots&) {
            ScanEntered.store(true);
            while (!Release.load() && !(HonourStop.load() && State.Stopped()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ScanLeft.store(true);
            return ScanReport{};
        };
        steps.Compare = [](JobContext&, const Roots&, std::optional<ScanReport>, PairPlan&) {};
        auto runner = std::make_unique<JobRunner>(JobRunnerParts{Settings, SourceRows, DestinationRows, Plan, State,
                                                                 Host, Texts, Logs, Runs,
                                                                 [](const std::vector<std::string>&) {
                                                                     return CommandOutcome{true, {}};
                                                                 },
                                                                 std::move(steps)});
        Runner = runner.get();
        Runs.SetRunner(std::move(runner));
    }

    // A failed check leaves the test early: the held worker must not keep the teardown waiting.
    ~Rig() { Release.store(true); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Waits, without handling events, until the worker has left.
    [[nodiscard]] bool WorkerLeft() const {
        for (int waited = 0; waited < 10000 && Runner->Running(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !Runner->Running();
    }

    IsolatedHome Home;
    TempFolder Storage;
    TempFolder Source;
    TempFolder Destination;
    SyncSettings Settings;
    FolderCatalogue SourceRows;
    FolderCatalogue DestinationRows;
    PairPlan Plan;
    RunState State;
    QuietScreen Screen;
    window::WindowRunHost Host{Screen};
    LanguageCatalogue Texts;
    RunLogs Logs{Storage.Path()};
    RecordingWindow Window;
    std::atomic<bool> Release{false};
    std::atomic<bool> HonourStop{false};
    std::atomic<bool> ScanEntered{false};
    std::atomic<bool> ScanLeft{false};
    RunSequence Runs;
    JobRunner* Runner = nullptr;
};

}  // namespace

class RunSequenceTest : public QObject {
    Q_OBJECT

private slots:
    void OneRunAtATimeAndNoStartOnceClosed() {
        Rig rig;
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QTRY_VERIFY(rig.ScanEntered.load());
        QVERIFY(rig.Runs.Running());
        QVERIFY(!rig.Runs.Idle());
        // Each job button while the run is active: not even the controls are read.
        for (const RunSequence::JobStart start : {&JobRunner::StartAnalyze, &JobRunner::StartCheckAgain,
                                                  &JobRunner::StartExecute, &JobRunner::StartSynchronize})
            rig.Runs.Start(start);
        QCOMPARE(rig.Window.Count("TakeSelection"), 1);
        rig.Release.store(true);
        QTRY_VERIFY(!rig.Runs.Running());
        QVERIFY(rig.Runs.Idle());
        QCOMPARE(rig.Window.Calls, (std::vector<std::string>{"TakeSelection", "FollowRun", "ShowRunEnd"}));

        // Closed without a run: saved at once, and no start afterwards.
        QVERIFY(rig.Runs.MayClose());
        QVERIFY(rig.Runs.Closed());
        QVERIFY(rig.Host.Closing());
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QCOMPARE(rig.Window.Count("TakeSelection"), 1);
        QCOMPARE(rig.Window.Count("SaveSession"), 1);
        QVERIFY(rig.Runs.MayClose());
        QCOMPARE(rig.Window.Count("SaveSession"), 1);
    }

    void ACloseDuringARunWaitsForTheWorkerAndSavesOnce() {
        Rig rig;
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QTRY_VERIFY(rig.ScanEntered.load());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!rig.Runs.MayClose());
        QVERIFY(rig.State.Stopped());
        QVERIFY(rig.Host.Closing());
        QCOMPARE(rig.Window.Count("DismissOpenBoxes"), 1);
        // A second close box click while waiting starts no second wait.
        QVERIFY(!rig.Runs.MayClose());
        QCOMPARE(rig.Window.Count("DismissOpenBoxes"), 1);
        // No start while the close waits.
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QCOMPARE(rig.Window.Count("TakeSelection"), 1);

        // The worker ignores the stop for a while: the sequence keeps polling, saving nothing.
        QTest::qWait(kCloseStopWaitMilliseconds + 150);
        QCOMPARE(rig.Window.Count("SaveSession"), 0);
        QVERIFY(!rig.Runs.Closed());
        rig.Release.store(true);
        QTRY_VERIFY(rig.Runs.Closed());
        QTRY_COMPARE(rig.Window.Count("CloseWindow"), 1);
        QVERIFY(clock.elapsed() >= kCloseStopWaitMilliseconds);
        QCOMPARE(rig.Window.Count("SaveSession"), 1);
        // Saved after the run's end was shown, then the window closed, and the close went through.
        const std::vector<std::string>& calls = rig.Window.Calls;
        QCOMPARE(std::vector<std::string>(calls.end() - 3, calls.end()),
                 (std::vector<std::string>{"ShowRunEnd", "SaveSession", "CloseWindow"}));
        QCOMPARE(rig.Window.ClosedWhenAsked, std::vector<bool>{true});
    }

    void TheCloseWaitsAtLeastTheGraceTimeForAWorkerThatStopsAtOnce() {
        Rig rig;
        rig.HonourStop.store(true);
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QTRY_VERIFY(rig.ScanEntered.load());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!rig.Runs.MayClose());
        QTRY_VERIFY(rig.ScanLeft.load());
        QTRY_COMPARE(rig.Window.Count("CloseWindow"), 1);
        QVERIFY2(clock.elapsed() >= kCloseStopWaitMilliseconds, std::to_string(clock.elapsed()).c_str());
        QCOMPARE(rig.Window.Count("SaveSession"), 1);
    }

    void BusyUntilTheWindowHasShownTheRunsEnd() {
        Rig rig;
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QTRY_VERIFY(rig.ScanEntered.load());
        rig.Release.store(true);
        QVERIFY(rig.WorkerLeft());
        // The worker is gone, but its end is still on its way to the window's thread.
        QVERIFY(rig.Runs.Running());
        QTRY_VERIFY(!rig.Runs.Running());
        QCOMPARE(rig.Window.Count("ShowRunEnd"), 1);
    }

    void ARefusedStartAndWhoIsThereToSeeIt() {
        struct Case {
            const char* Name;
            ScreenPresence Presence;
            bool Unattended;
            bool FollowedUp;
            int ExitStatus;
            bool Closes;
        };
        const Case cases[] = {
            {"watched", ScreenPresence::Person, false, true, 0, false},
            {"unattended, a person there", ScreenPresence::Person, true, true, 1, false},
            {"unattended, nobody there", ScreenPresence::Nobody, true, false, 1, true},
        };
        for (const Case& item : cases) {
            Rig rig(item.Presence);
            rig.Window.Selection.SourceFolder = rig.Source / "missing/";
            rig.State.AutoExecRun.store(item.Unattended);
            rig.Runs.Start(&JobRunner::StartSynchronize);
            QTest::qWait(50);
            QVERIFY2(!rig.Runs.Running(), item.Name);
            QVERIFY2(!rig.ScanEntered.load(), item.Name);
            QVERIFY2(rig.Window.Count("FollowRefusal") == (item.FollowedUp ? 1 : 0), item.Name);
            QVERIFY2(rig.Window.Count("FollowRun") == 0, item.Name);
            QVERIFY2(rig.Runs.ExitStatus() == item.ExitStatus, item.Name);
            QVERIFY2(rig.Window.Count("CloseWindow") == (item.Closes ? 1 : 0), item.Name);
        }
    }

    void GoingAwayWithoutTheCloseSequenceStopsTheRunAndWaits() {
        Rig rig;
        rig.HonourStop.store(true);
        rig.Runs.Start(&JobRunner::StartAnalyze);
        QTRY_VERIFY(rig.ScanEntered.load());
        rig.Runs.StopAndWait();
        QVERIFY(rig.ScanLeft.load());
        QVERIFY(!rig.Runs.Closed());
        QVERIFY(rig.Host.Closing());
        QCOMPARE(rig.Window.Count("SaveSession"), 0);
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::RunSequenceTest, "run_sequence_test")
#include "run_sequence_test.moc"
