// The window's start-up driven through its port: the steps in the order each relies on, once only,
// and what the command line leads to (folders in the boxes, a task opened, an unattended run that
// starts only when its task was read).
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/layer_names.h"
#include "support/temp_folder.h"
#include "window/start_up.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// The window as the start-up sees it: every call is written down in order.
class RecordingWindow final : public window::StartWindow {
public:
    explicit RecordingWindow(const RunState& state) : state_(state) {}

    void PrepareInterfaceFont() override { Calls.emplace_back("PrepareInterfaceFont"); }
    void RemoveCommands(const std::vector<int>&) override { Calls.emplace_back("RemoveCommands"); }
    void SelectLanguage(const std::string& name) override { Calls.push_back("SelectLanguage:" + name); }
    void ApplyTexts(const std::string&) override { Calls.emplace_back("ApplyTexts"); }
    void FollowDesktopLanguage() override { Calls.emplace_back("FollowDesktopLanguage"); }
    // Takes ownership and keeps the logs, so that ModelToControls can tell whether they arrived
    // before it.
    void UseLogs(std::unique_ptr<RunLogs> logs) override {
        Calls.emplace_back("UseLogs");
        Logs = std::move(logs);
    }
    void ModelToControls() override {
        // The window hands the log switches to the logs here: they must be there by now.
        Calls.emplace_back(Logs ? "ModelToControls" : "ModelToControls without logs");
    }
    void ApplyWindowPosition() override { Calls.emplace_back("ApplyWindowPosition"); }
    void ShowFolders(const QString& source, const QString& destination) override {
        Calls.emplace_back("ShowFolders");
        Folders = {source, destination};
    }
    // Opens nothing: the path is written down and the answer comes from TaskOpens, so a test can
    // name a task that exists nowhere.
    bool OpenTaskFile(const std::string& path) override {
        Calls.push_back("OpenTaskFile:" + path);
        return TaskOpens;
    }
    void ShowMessageBox(const std::string&, MessageIcon icon) override {
        Calls.emplace_back(icon == MessageIcon::Warning ? "ShowMessageBox:Warning" : "ShowMessageBox");
    }
    void EndUnattendedStart() override { Calls.emplace_back("EndUnattendedStart"); }
    void StartSynchronize() override {
        Calls.emplace_back(state_.AutoExecRun.load() ? "StartSynchronize unattended" : "StartSynchronize");
    }

    // Compares whole entries: "StartSynchronize" does not match "StartSynchronize unattended", so
    // ruling out both kinds of run takes two questions.
    [[nodiscard]] bool Called(const std::string& call) const {
        return std::find(Calls.begin(), Calls.end(), call) != Calls.end();
    }

    std::vector<std::string> Calls;
    std::unique_ptr<RunLogs> Logs;
    QStringList Folders;
    bool TaskOpens = true;

private:
    // A reference, not a copy: StartSynchronize reads AutoExecRun at the moment of the call, so
    // its entry tells whether the run was still marked unattended by then.
    const RunState& state_;
};

// Members are built in the order they are declared. startUp comes last because its initialiser
// hands over window, model, state and texts and calls Location(), which writes into program; moved
// further up, it would work with objects not yet built.
struct Rig {
    explicit Rig(const QStringList& arguments = {}) : startUp(window, model, state, texts, Location(), arguments) {
        // This body runs after startUp is built but before a test calls Run(). Empty LC_ALL and
        // LC_MESSAGES count as unset, which leaves LANG to decide, and C.UTF-8 names no language.
        home.SetVariable("LC_ALL", "");
        home.SetVariable("LC_MESSAGES", "");
        home.SetVariable("LANG", "C.UTF-8");
    }

    [[nodiscard]] ProgramLocation Location() const {
        ProgramLocation location;
        location.ExecutableLink = program.WriteFile("vantro", "");
        return location;
    }

    IsolatedHome home;
    TempFolder program;
    ProgramModel model;
    RunState state;
    LanguageCatalogue texts;
    RecordingWindow window{state};
    window::StartUp startUp;
};

}  // namespace

class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    void TheStepsComeInOrderAndOnlyOnce() {
        Rig rig;
        // Leftovers that Run() has to clear: a count of 3 and an old task path, both checked
        // below.
        rig.state.NotCopiedCount.store(3);
        rig.model.CurrentTaskPath = "/left/over.vtrt";
        QVERIFY(!rig.startUp.Started());
        rig.startUp.Run();
        QVERIFY(rig.startUp.Started());
        // The first start: no settings yet, so the desktop's language is looked for.
        const std::vector<std::string> steps{
            "PrepareInterfaceFont",  "RemoveCommands", "SelectLanguage:", "ApplyTexts",
            "FollowDesktopLanguage", "UseLogs",        "ModelToControls", "ApplyWindowPosition"};
        // The whole list is compared, so an extra, missing or swapped step fails, and so does a
        // ModelToControls without logs, whose entry reads differently.
        QCOMPARE(rig.window.Calls, steps);
        QCOMPARE(rig.state.NotCopiedCount.load(), std::size_t{0});
        QVERIFY(rig.model.CurrentTaskPath.empty());
        QVERIFY(!rig.state.AutoExecRun.load());
        // A second Run() must add no call: the list still equals the same eight steps.
        rig.startUp.Run();
        QCOMPARE(rig.window.Calls, steps);
    }

    void FolderArgumentsFillTheBoxesAsFolders() {
        TempFolder trees;
        const std::string source = trees.MakeFolder("source");
        const std::string destination = trees.MakeFolder("destination");
        // Takes trailing slashes off but leaves a lone "/" as it is. The window must still be
        // given both folders with their slash.
        const auto bare = [](std::string folder) {
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            return QString::fromStdString(folder);
        };
        Rig rig({bare(source), bare(destination)});
        rig.startUp.Run();
        QCOMPARE(rig.window.Folders, (QStringList{bare(source) + u'/', bare(destination) + u'/'}));
        QVERIFY(!rig.window.Called("StartSynchronize"));
    }

    void AnUnattendedRunStartsOnlyWhenItsTaskWasRead() {
        {
            Rig rig({QStringLiteral("/nowhere/task.vtrta")});
            rig.window.TaskOpens = false;
            rig.startUp.Run();
            QVERIFY(rig.window.Called("OpenTaskFile:/nowhere/task.vtrta"));
            QVERIFY(rig.window.Called("EndUnattendedStart"));
            QVERIFY(!rig.window.Called("StartSynchronize unattended"));
            QVERIFY(!rig.window.Called("StartSynchronize"));
            // RecordingWindow only notes EndUnattendedStart and cannot change the state, so the
            // flag was taken back by the start-up itself.
            QVERIFY(!rig.state.AutoExecRun.load());
        }
        {
            Rig rig({QStringLiteral("/somewhere/task.vtrta")});
            rig.startUp.Run();
            // Stricter than Called(): the run has to be the very last call, with the unattended
            // flag still set.
            QCOMPARE(rig.window.Calls.back(), std::string("StartSynchronize unattended"));
            QVERIFY(!rig.window.Called("EndUnattendedStart"));
        }
    }

    void ANoticeOfTheCommandLineIsShownToThePersonThere() {
        // "later" is not the word "run", so the task is opened but not run, and the warning comes
        // last, once the task is open.
        Rig rig({QStringLiteral("/somewhere/task.vtrt"), QStringLiteral("later")});
        rig.startUp.Run();
        QVERIFY(rig.window.Called("OpenTaskFile:/somewhere/task.vtrt"));
        QCOMPARE(rig.window.Calls.back(), std::string("ShowMessageBox:Warning"));
        QVERIFY(!rig.window.Called("StartSynchronize"));
    }
};

}  // namespace vantro::testing

// The class with Q_OBJECT lives in a .cpp file, so its generated meta-object code has to be
// included below it; without that the test does not link.
VANTRO_WINDOW_TEST(vantro::testing::StartUpTest, "start_up_test")
#include "start_up_test.moc"
