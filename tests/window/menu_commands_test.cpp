// The File and content menus' commands driven through their port: the calls they make on the window
// and in which order, the dialogs they ask for, what they write and where a failure is shown.
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "store/task_file.h"
#include "support/layer_names.h"
#include "support/temp_folder.h"
#include "window/menu_commands.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

using window::FileDialogKind;
using window::FileDialogRequest;

// The window as the commands see it: every call is written down in order.
class RecordingWindow final : public window::CommandWindow {
public:
    // With no owner the commands run without a real window; the file dialog that Rig puts in
    // ignores the owner anyway.
    QWidget* DialogOwner() override { return nullptr; }
    void ControlsToModel() override { Calls.emplace_back("ControlsToModel"); }
    void ModelToControls() override { Calls.emplace_back("ModelToControls"); }
    void AfterTaskOpened() override { Calls.emplace_back("AfterTaskOpened"); }
    void ShowLoadedCatalogue() override { Calls.emplace_back("ShowLoadedCatalogue"); }
    void RebuildRecentMenu() override { Calls.emplace_back("RebuildRecentMenu"); }
    void ShowFolderLists(bool shown) override { Calls.emplace_back(shown ? "ShowFolderLists" : "HideFolderLists"); }
    // One call adds an entry to all three lists, so Messages and Icons share an index while Calls
    // keeps its place among the other calls.
    void ShowMessageBox(const std::string& text, MessageIcon icon) override {
        Calls.emplace_back("ShowMessageBox");
        Messages.push_back(text);
        Icons.push_back(icon);
    }
    RunLogs& Logs() override { return *LogsShown; }
    void CloseWindow() override { Calls.emplace_back("CloseWindow"); }

    std::vector<std::string> Calls;
    std::vector<std::string> Messages;
    std::vector<MessageIcon> Icons;
    // Points to the logs of the Rig that holds this window; it is not owned here.
    RunLogs* LogsShown = nullptr;
};

// Everything the commands need, with a scripted file dialog in place of the real one. A test
// queues its answers, calls a command and then reads Requests, the window's records, the model or
// the files on disk.
struct Rig {
    Rig() {
        window.LogsShown = &logs;
        // Each request is kept, and the answers are handed out in the order they were queued. With
        // none left the dialog returns an empty string, which stands for cancelling. The function
        // holds a pointer to this Rig, so a Rig must stay where it was built.
        seams.ChooseFile = [this](QWidget*, const FileDialogRequest& request) {
            Requests.push_back(request);
            if (Answers.empty()) return QString();
            QString answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }

    // Members are built in the order written here: the home comes first, the folder before the
    // logs that lie in it, and the commands after everything they are given. Moving one can hand
    // out an object that is not built yet.
    IsolatedHome home;
    TempFolder folder;
    ProgramModel model;
    LanguageCatalogue texts;
    window::WindowSeams seams;
    FolderCatalogue source;
    FolderCatalogue destination;
    RunLogs logs{folder / "logs/"};
    RecordingWindow window;
    window::MenuCommands commands{window, model, texts, seams, source, destination};
    std::deque<QString> Answers;
    std::vector<FileDialogRequest> Requests;
};

}  // namespace

class MenuCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void SaveWithoutANameAsksForOneAndGivesItTheTaskExtension() {
        Rig rig;
        // The answer has no extension, so the file name checked below shows that ".vtrt" was added
        // to it.
        rig.Answers.push_back(QString::fromStdString(rig.folder / "backup"));
        rig.commands.SaveTask();
        QCOMPARE(rig.Requests.size(), std::size_t{1});
        QCOMPARE(rig.Requests[0].Kind, FileDialogKind::Save);
        QCOMPARE(rig.Requests[0].DefaultSuffix, QStringLiteral("vtrt"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(rig.folder / "backup.vtrt")));
        QCOMPARE(rig.model.CurrentTaskPath, rig.folder / "backup.vtrt");
        // The controls are read before the save and show the saved task after it.
        QCOMPARE(rig.window.Calls, (std::vector<std::string>{"ControlsToModel", "ControlsToModel", "ModelToControls"}));

        // Now the task has its file: Save writes there without a dialog.
        rig.commands.SaveTask();
        // The count is still one, so the second save asked for no name and used the path kept in
        // the model.
        QCOMPARE(rig.Requests.size(), std::size_t{1});
        QVERIFY(rig.window.Messages.empty());
    }

    void AFailedSaveIsShownAsAnError() {
        Rig rig;
        // The folder "missing" is never made, so the file cannot be written.
        rig.Answers.push_back(QString::fromStdString(rig.folder / "missing/task.vtrt"));
        rig.commands.SaveTaskAs();
        QCOMPARE(rig.window.Messages.size(), std::size_t{1});
        QVERIFY(!rig.window.Messages[0].empty());
        QCOMPARE(rig.window.Icons[0], MessageIcon::Error);
        // Even after a failed save the last call brings the controls in line with the model.
        QCOMPARE(rig.window.Calls.back(), std::string("ModelToControls"));
    }

    void ACancelledDialogChangesNothing() {
        Rig rig;
        // No answer is queued, so each of the three dialogs below is cancelled.
        rig.commands.SaveTaskAs();
        rig.commands.OpenTask();
        rig.commands.OpenContent(CaptionSide::Source, QStringLiteral("Source: Open"));
        QCOMPARE(rig.Requests.size(), std::size_t{3});
        // The list being empty shows that saving under a new name reads the controls only after a
        // file was chosen, and that opening does nothing before that.
        QVERIFY(rig.window.Calls.empty());
    }

    void OpeningATaskReportsWhetherItCouldBeRead() {
        Rig rig;
        const std::string task = rig.folder / "task.vtrt";
        // This is the store's own function, not the command. It writes the file directly and
        // leaves no entry in the window's calls.
        QVERIFY(static_cast<bool>(SaveTask(rig.model, task)));
        QVERIFY(rig.commands.OpenTaskFile(task));
        // A task that cannot be read still leaves the window as after an open: the old analysis is gone.
        QVERIFY(!rig.commands.OpenTaskFile(rig.folder / "none.vtrt"));
        QCOMPARE(rig.window.Calls, (std::vector<std::string>{"ControlsToModel", "AfterTaskOpened", "ControlsToModel",
                                                             "AfterTaskOpened"}));
    }

    void ContentFilesGoToTheirSideAndAnEmptyListAsksNothing() {
        Rig rig;
        const QString title = QStringLiteral("Destination folder content: Save");
        // The destination list is still empty here, so there is nothing to save and no dialog may
        // appear.
        rig.commands.SaveContent(CaptionSide::Destination, title);
        QVERIFY(rig.Requests.empty());

        // One row is put straight into the list, without a scan, which is enough for the save to
        // go ahead.
        static_cast<void>(rig.destination.AppendRow("a.txt", "1", "2020-01-01 00:00:00"));
        const std::string content = rig.folder / "rows.vtrc";
        rig.Answers.push_back(QString::fromStdString(content));
        rig.commands.SaveContent(CaptionSide::Destination, title);
        QCOMPARE(rig.Requests.size(), std::size_t{1});
        QCOMPARE(rig.Requests[0].Title, title);
        QCOMPARE(rig.Requests[0].DefaultSuffix, QStringLiteral("vtrc"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(content)));

        rig.Answers.push_back(QString::fromStdString(content));
        // The file was saved from the destination and is loaded into the source, so it is the side
        // given here that decides where the rows go. The destination must keep its own row.
        rig.commands.OpenContent(CaptionSide::Source, QStringLiteral("Source folder content: Open"));
        QCOMPARE(rig.source.Count(), std::size_t{1});
        QCOMPARE(rig.destination.Count(), std::size_t{1});
        // Only the load changes what the window shows; neither save left a call.
        QCOMPARE(rig.window.Calls, (std::vector<std::string>{"ShowLoadedCatalogue"}));
    }

    void TheLogSwitchesReachTheModelAndTheRunningLogs() {
        Rig rig;
        rig.commands.SetEnableLog(false);
        rig.commands.SetArchiveLog(false);
        QVERIFY(!rig.model.EnableLog);
        QVERIFY(!rig.model.ArchiveLog);
        // The model holds the setting and the logs hold the switch in use, so both are checked.
        // The switches in the logs are read with load().
        QVERIFY(!rig.logs.EnableLog.load());
        QVERIFY(!rig.logs.ArchiveLog.load());
        // Switching back on shows that the value given is followed in both directions.
        rig.commands.SetEnableLog(true);
        QVERIFY(rig.model.EnableLog);
        QVERIFY(rig.logs.EnableLog.load());
    }

    void ClearingTheRecentListShowsItAndQuitCloses() {
        Rig rig;
        rig.commands.ClearRecent();
        rig.commands.SetFolderListsShown(true);
        // The window writes down "ShowFolderLists" for true and "HideFolderLists" for false, so
        // the expected list checks the value as well as the call.
        rig.commands.Quit();
        // CloseWindow is only recorded here, so the Rig can still be read after Quit.
        QCOMPARE(rig.window.Calls, (std::vector<std::string>{"RebuildRecentMenu", "ShowFolderLists", "CloseWindow"}));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::MenuCommandsTest, "menu_commands_test")
#include "menu_commands_test.moc"
