// What the window brings from one start to the next: settings, languages, the command line and the
// unattended run, also as the program itself started without a screen.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "store/program_model.h"
#include "store/task_file.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// True for folders as well as files, which the check for a mirrored empty folder needs.
bool Exists(const std::string& path) {
    return QFileInfo::exists(Q(path));
}

// A task over the two trees that asks nothing unless told to.
std::string WriteTask(const TwoTrees& trees, const std::string& path, bool askOperation = false) {
    // Settings not set here keep the defaults of ProgramModel. The result of SaveTask is dropped,
    // so a task that could not be written shows only in the later checks of the calling test.
    ProgramModel model;
    model.SourceFolder = trees.Source();
    model.DestinationFolder = trees.Destination();
    model.Settings.AskOperation = askOperation;
    static_cast<void>(SaveTask(model, path));
    return path;
}

// Keeps the order of the box, because the histories are compared entry by entry, most recent
// first.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int index = 0; index < combo->count(); ++index) items << combo->itemText(index);
    return items;
}

// Turns on "Change destination folder automatically", an option kept only in the settings file.
bool SwitchOnAutoDest(const WindowDriver& d) {
    // Call this between Close() and the next Start(): the settings file must have been written by
    // a window that closed, and only a window started afterwards reads the change. The answer is
    // false when the switched-off element is not found, which includes an option that is already
    // on.
    std::string settings = ReadWholeFile(d.SettingsPath());
    const std::string off = "<AutoDest>0</AutoDest>";
    const std::size_t at = settings.find(off);
    if (at == std::string::npos) return false;
    settings.replace(at, off.size(), "<AutoDest>1</AutoDest>");
    QFile file(Q(d.SettingsPath()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as failure. The file is flushed and closed when it goes out of scope,
    // so the text is on disk before the caller starts the window again.
    return file.write(settings.data(), static_cast<qint64>(settings.size())) == static_cast<qint64>(settings.size());
}

// The program itself, without a screen; its exit code, standard output and standard error.
struct ProgramResult {
    // Stays -1 when the program did not start, crashed or ran out of time, so a comparison with 0
    // cannot pass by accident.
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

// The child gets the environment of the test as it stands at this call, less the two display
// variables, so an IsolatedHome has to be made before it. Without offscreen the platform variable
// is removed as well, and the program is left with no screen to fall back on.
ProgramResult RunProgram(const QStringList& arguments, bool offscreen) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (offscreen) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VANTRO_BINARY_DIR "/vantro"), arguments);
    ProgramResult result;
    // waitForFinished is also false when the program could not be started. After 30 seconds
    // without an end the early return destroys the QProcess, which kills the child, so a hanging
    // program does not outlive its test.
    if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit) return result;
    result.ExitCode = program.exitCode();
    result.Output = QString::fromUtf8(program.readAllStandardOutput());
    result.Errors = QString::fromUtf8(program.readAllStandardError());
    return result;
}

}  // namespace

// Qt Test pairs the slots by name: X_data fills the table, X runs once for each row and reads it
// with QFETCH, so both must be renamed together. Tests with a WindowDriver work on a window inside
// this process; those with a QProcess or RunProgram start the built program and see only its exit
// code, its output and the files it leaves behind.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void SettingsSurviveARestart() {
        TwoTrees trees;
        trees.Folder.MakeFolder("source");
        trees.Folder.MakeFolder("destination");
        const std::string older = trees.Folder.MakeFolder("older");
        WindowDriver d;
        d.Start();
        // One answer is used up by each click on a browse button, in this order: the source box
        // gets "older" and then the real source, the destination box its one folder. After the
        // restart the source history must therefore read source, older.
        d.FolderAnswers = {Q(older), Q(trees.Source()), Q(trees.Destination())};
        d.Click(control::kSourceBrowse);
        d.Click(control::kSourceBrowse);
        d.Click(control::kDestinationBrowse);
        // The folder lists are filled on purpose: the count of 0 after the restart shows that they
        // were not saved with the settings.
        d.Click(control::kSourceAddFolder);
        d.Click(control::kDestinationAddFolder);
        d.Find<QCheckBox>(control::kCheckSize)->setChecked(false);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.Find<QComboBox>(control::kDateMode)->setCurrentIndex(9);
        d.Find<QComboBox>(control::kEndAction)->setCurrentIndex(1);
        d.Action(command::kFolderLists)->trigger();  // shown at first: now hidden
        d.Action(command::kEnableLog)->trigger();
        // The state is read back instead of assumed, since trigger() only flips it; after the
        // restart it has to be whatever it was here.
        const bool logEnabled = d.Action(command::kEnableLog)->isChecked();
        // A place that fits the offscreen screen (800x600), which a restored place is kept on.
        d.Window().setGeometry(40, 50, 700, 500);
        // Lets the event loop handle the move and the resize, so that the geometry read next is
        // the one the window really took.
        QTest::qWait(50);
        const QRect geometry = d.Window().geometry();
        QVERIFY(d.Close());

        // The same driver is started again, so this window reads the settings the first one saved
        // when it closed.
        d.Start();
        // The histories come back most recent first; the edit fields start empty and the folder lists
        // belong to tasks, not to the settings.
        QCOMPARE(Items(d.Find<QComboBox>(control::kSourceFolder)), (QStringList{Q(trees.Source()), Q(older)}));
        QCOMPARE(Items(d.Find<QComboBox>(control::kDestinationFolder)), QStringList{Q(trees.Destination())});
        QCOMPARE(d.TextOf(control::kSourceFolder), QString());
        QCOMPARE(d.Find<QListWidget>(control::kSourceFolderList)->count(), 0);
        QVERIFY(!d.Find<QCheckBox>(control::kCheckSize)->isChecked());
        QVERIFY(d.Find<QCheckBox>(control::kCheckContent)->isChecked());
        QVERIFY(!d.Find<QCheckBox>(control::kAskOperation)->isChecked());
        QCOMPARE(d.Find<QComboBox>(control::kDateMode)->currentIndex(), 9);
        QCOMPARE(d.Find<QComboBox>(control::kEndAction)->currentIndex(), 1);
        QVERIFY(!d.Action(command::kFolderLists)->isChecked());
        QVERIFY(!d.Find<QListWidget>(control::kSourceFolderList)->isVisible());
        QCOMPARE(d.Action(command::kEnableLog)->isChecked(), logEnabled);
        // Only the size is compared; the position of the restored window is not part of this
        // check.
        QCOMPARE(d.Window().geometry().size(), geometry.size());
    }

    void DestinationFollowsTheSourceWhenAsked() {
        TempFolder root;
        const std::string photos = root.MakeFolder("data/Photos");
        const std::string year = root.MakeFolder("data/Photos/2019");
        const std::string backup = root.MakeFolder("backup/Photos");
        WindowDriver d;
        d.Start();
        // The first start and close are there to make the settings file, which is then edited
        // while no window is open.
        QVERIFY(d.Close());
        // "Change destination folder automatically" is an option of the settings.
        std::string settings = ReadWholeFile(d.SettingsPath());
        const std::size_t at = settings.find("<AutoDest>0</AutoDest>");
        QVERIFY(at != std::string::npos);
        // 22 is the length of the element searched for: 10 characters for the opening tag, 1 for
        // the digit and 11 for the closing tag. The new text is just as long.
        settings.replace(at, 22, "<AutoDest>1</AutoDest>");
        QFile file(Q(d.SettingsPath()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settings.data(), static_cast<qint64>(settings.size()));
        // Closed by hand because the object lives to the end of the test: text still in its buffer
        // would be missing when the next start reads the file.
        file.close();

        d.Start();
        // The first two answers set up the pair Photos and backup/Photos. The third moves the
        // source to Photos/2019, so the destination gains "2019/"; the fourth moves it back up and
        // the destination loses it again.
        d.FolderAnswers = {Q(photos), Q(backup), Q(year), Q(photos)};
        d.Click(control::kSourceBrowse);
        d.Click(control::kDestinationBrowse);
        // One level down in the source: the destination goes down with it, and back up.
        d.Click(control::kSourceBrowse);
        QCOMPARE(d.TextOf(control::kDestinationFolder), Q(backup + "2019/"));
        d.Click(control::kSourceBrowse);
        QCOMPARE(d.TextOf(control::kDestinationFolder), Q(backup));
        // A destination that is no absolute path is left alone.
        d.TypeFolder(control::kDestinationFolder, QStringLiteral("relative/Photos/"));
        // The source stands on Photos again, so this is the same step down as before. Were the
        // rule applied to the relative path, the box would now read relative/Photos/2019/.
        d.FolderAnswers = {Q(year)};
        d.Click(control::kSourceBrowse);
        QCOMPARE(d.TextOf(control::kDestinationFolder), QStringLiteral("relative/Photos/"));
    }

    void LanguageFileChangesTheTextsLive() {
        WindowDriver d;
        // The file leaves out most texts on purpose, so that one call shows both the translated
        // texts and the English ones that remain. It is applied by hand below, after the window is
        // up.
        const std::string file = d.ProgramFolder().WriteFile(
            "Vantro_Test.ini",
            "FrmMain.m_BTNAnalyze=\"Analysieren\"\r\nFrmMain.MenFile=\"Datei\"\r\nFrmMain.m_CBBDate2=\"egal\"\r\n"
            "FrmMain.MenFolderLists=\"Ordnerlisten\"\r\nFrmMain.m_LBLMaster=\"Quellordner\"\r\n");
        d.Start();
        // Both selections are made before the texts change. The end action has to keep index 1
        // through the change, and the date box has to stand on its first entry, because that is
        // the one whose text the file replaces with "egal".
        d.Find<QComboBox>(control::kEndAction)->setCurrentIndex(1);
        d.Find<QComboBox>(control::kDateMode)->setCurrentIndex(0);
        QVERIFY(d.Action(command::kFolderLists)->isChecked());
        d.Window().ApplyTexts(file);
        QCOMPARE(d.TextOf(control::kAnalyze), QStringLiteral("Analysieren"));
        QCOMPARE(d.Window().menuBar()->actions().front()->text(), QStringLiteral("Datei"));
        QCOMPARE(d.Action(command::kFolderLists)->text(), QStringLiteral("Ordnerlisten"));
        QCOMPARE(d.TextOf(control::kSourceCaption), QStringLiteral("Quellordner"));
        // The browse button has no line of its own in the file: its tool tip takes the same text
        // as the caption of the source box.
        QCOMPARE(d.Find<QWidget>(control::kSourceBrowse)->toolTip(), QStringLiteral("Quellordner"));
        QCOMPARE(d.TextOf(control::kDateMode), QStringLiteral("egal"));
        // Whatever the file leaves out stays English; selections and check marks survive.
        QCOMPARE(d.TextOf(control::kExecute), QStringLiteral("Execute"));
        QCOMPARE(d.Find<QComboBox>(control::kEndAction)->currentIndex(), 1);
        QCOMPARE(d.TextOf(control::kEndAction), QStringLiteral("Shut down program"));
        QVERIFY(d.Action(command::kFolderLists)->isChecked());
        // Back to English.
        d.Window().ApplyTexts(std::string());
        QCOMPARE(d.TextOf(control::kAnalyze), QStringLiteral("Analyze"));
    }

    void TheFirstStartSpeaksTheDesktopsLanguage_data() {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("analyze");
        QTest::addColumn<QString>("saved");
        // An empty LC_ALL counts as unset, so LANG decides here. In the next row both are set and
        // name different languages: French has to win, and the region CA must not keep the French
        // texts from being found.
        QTest::newRow("German desktop") << ""
                                        << "de_DE.UTF-8"
                                        << "Analysieren"
                                        << "<LanguageName>Deutsch</LanguageName>";
        QTest::newRow("LC_ALL rules") << "fr_CA.UTF-8"
                                      << "de_DE.UTF-8"
                                      << "Analyser"
                                      << "<LanguageName>Français</LanguageName>";
        // With no matching language the texts stay English and the name is saved empty, just as
        // for the C locale below.
        QTest::newRow("no such language") << ""
                                          << "ja_JP.UTF-8"
                                          << "Analyze"
                                          << "<LanguageName></LanguageName>";
        QTest::newRow("C locale") << ""
                                  << "C.UTF-8"
                                  << "Analyze"
                                  << "<LanguageName></LanguageName>";
    }
    void TheFirstStartSpeaksTheDesktopsLanguage() {
        QFETCH(QString, lcAll);
        QFETCH(QString, lang);
        QFETCH(QString, analyze);
        QFETCH(QString, saved);
        WindowDriver d;
        // The language files of the source tree are copied next to the program before the start,
        // which is when the desktop's language is looked for. Without them every row would end in
        // English.
        const QDir data(QStringLiteral(VANTRO_SOURCE_DIR "/data"));
        for (const QString& file : data.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QVERIFY(QFile::copy(data.filePath(file), Q(d.ProgramFolder() / ToUtf8(file))));
        // Both variables have to be set before Start(); what the window made of them is then seen
        // twice, in the text of a button and in the saved settings.
        d.SetLocaleVariable("LC_ALL", ToUtf8(lcAll));
        d.SetLocaleVariable("LANG", ToUtf8(lang));
        d.Start();
        QCOMPARE(d.TextOf(control::kAnalyze), analyze);
        QVERIFY(d.Close());
        const std::string settings = ReadWholeFile(d.SettingsPath());
        // The whole settings text is the failure message, so a wrong or missing name can be read
        // from the test output.
        QVERIFY2(settings.find(ToUtf8(saved)) != std::string::npos, settings.c_str());
        // Later starts keep what the settings say, whatever the desktop says then.
        d.SetLocaleVariable("LC_ALL", "it_IT.UTF-8");
        // LC_ALL outranks LANG, so Italian is what the desktop asks for now. The rows with an
        // empty saved name must stay English too: an empty name in existing settings does not make
        // this a first start again.
        d.Start();
        QCOMPARE(d.TextOf(control::kAnalyze), analyze);
    }

    void DefaultLanguageOfTheListAppliesAtStart() {
        WindowDriver d;
        d.ProgramFolder().WriteFile("Vantro_Test.ini", "FrmMain.m_BTNSynchronize=\"Abgleichen\"\r\n");
        // The default is looked up by name: "Test" is the second entry, and its file holds the
        // translated button. The first entry names a file that is never made, so taking the first
        // one instead would leave the button English.
        d.ProgramFolder().WriteFile(
            "Vantro_Languages.ini",
            "LanguageDefault=\"Test\"\r\nLanguageName=\"Other\"\r\nLanguageFile=\"none.ini\"\r\n"
            "LanguageName=\"Test\"\r\nLanguageFile=\"Vantro_Test.ini\"\r\n");
        d.Start();
        QCOMPARE(d.TextOf(control::kSynchronize), QStringLiteral("Abgleichen"));
    }

    void TranslatedFormatsAreUsedOnlyWithTheirPlaceholders_data() {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("status");
        // The English text takes a single %s, the time. A translation is used only when it has
        // exactly that: the next rows have too many placeholders, none at all, and one of another
        // type, and each falls back to the English text.
        QTest::newRow("kept") << "Analyse fertig. (%s)"
                              << "Analyse fertig. (00:00:00)";
        QTest::newRow("hostile") << "%s%s%s%n"
                                 << "Analyze done. (00:00:00)";
        QTest::newRow("missing") << "Fertig."
                                 << "Analyze done. (00:00:00)";
        QTest::newRow("other kind") << "Fertig. (%i)"
                                    << "Analyze done. (00:00:00)";
    }
    void TranslatedFormatsAreUsedOnlyWithTheirPlaceholders() {
        QFETCH(QString, translation);
        QFETCH(QString, status);
        TwoTrees trees;
        // One tiny file keeps the analysis well under a second, which the expected 00:00:00 in the
        // status line depends on. A larger tree could make the test fail for no other reason than
        // its running time.
        trees.WriteSource("a.txt", "a");
        trees.Folder.MakeFolder("destination");
        trees.MatchTime("");
        WindowDriver d;
        const std::string file = d.ProgramFolder().WriteFile(
            "Vantro_Test.ini", "FrmMain.m_acMAnalyzeDone=\"" + ToUtf8(translation) + "\"\r\n");
        d.Start();
        // The translation has to be in place before the analysis, since the status line is built
        // from it when the analysis ends.
        d.Window().ApplyTexts(file);
        d.TypeFolder(control::kSourceFolder, Q(trees.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QCOMPARE(d.Status(), status);
    }

    // Each row says whether the task ends up open in the window, whether its files were copied,
    // the exit status, and the message boxes to expect. A box is given by a fragment of its text,
    // so the rest of the wording may change freely.
    void CommandLineForms_data() {
        QTest::addColumn<QStringList>("arguments");  // <T> is the task's folder
        QTest::addColumn<bool>("taskOpened");
        QTest::addColumn<bool>("synchronized");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow(".vtrt alone opens") << QStringList{"<T>job.vtrt"} << true << false << 0 << QStringList{};
        // The ending is matched without regard to case: .VTRT is a task file as well.
        QTest::newRow(".VTRT and run runs") << QStringList{"<T>job.VTRT", "run"} << true << true << 0 << QStringList{};
        // Only the word "run" runs a task: anything else opens it and says so, nothing is changed.
        const QString onlyRun = QStringLiteral("only the single word \"run\"");
        QTest::newRow(".vtrt -n opens") << QStringList{"<T>job.vtrt", "-n"} << true << false << 0
                                        << QStringList{onlyRun};
        QTest::newRow(".vtrt --dry-run opens")
            << QStringList{"<T>job.vtrt", "--dry-run"} << true << false << 0 << QStringList{onlyRun};
        QTest::newRow(".vtrt and a typo opens")
            << QStringList{"<T>job.vtrt", "rnu"} << true << false << 0 << QStringList{onlyRun};
        QTest::newRow("two task files open the first")
            << QStringList{"<T>job.vtrt", "<T>job.VTRT"} << true << false << 0 << QStringList{onlyRun};
        QTest::newRow(".vtrt run and more opens")
            << QStringList{"<T>job.vtrt", "run", "b"} << true << false << 0 << QStringList{onlyRun};
        QTest::newRow(".vtrta runs") << QStringList{"<T>job.vtrta"} << true << true << 0 << QStringList{};
        // No box may hold up an autoexec run: the ignored arguments are told on standard error.
        QTest::newRow(".vtrta and one more runs once")
            << QStringList{"<T>job.vtrta", "x"} << true << true << 0 << QStringList{};
        // A task that cannot be read never turns into a run over other folders.
        QTest::newRow("missing task never runs")
            << QStringList{"<T>gone.vtrt", "run"} << false << false << 1 << QStringList{};
        // Two-argument runs belong to task files: anything else runs nothing.
        const QString neither = QStringLiteral("is neither a task");
        // notes.txt is never created, so the argument is neither a task nor a folder that exists.
        QTest::newRow("other file alone is named")
            << QStringList{"<T>notes.txt"} << false << false << 0 << QStringList{neither};
        QTest::newRow("other file and run runs nothing")
            << QStringList{"<T>notes.txt", "run"} << false << false << 0 << QStringList{neither};
        // The first argument is a real folder, so "run" is taken for the second folder, and the
        // box complains about that word instead of starting anything.
        QTest::newRow("a folder and run runs nothing") << QStringList{"<T>", "run"} << false << false << 0
                                                       << QStringList{QStringLiteral("\"run\" is not a folder")};
    }
    void CommandLineForms() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, taskOpened);
        QFETCH(bool, synchronized);
        QFETCH(int, exitStatus);
        QFETCH(QStringList, boxes);
        TwoTrees task;
        task.WriteSource("from-task.txt", "t");
        task.Folder.MakeFolder("destination");
        // These are the folders the first session leaves in the settings, as opposed to those
        // named by the task. A run that wrongly went over the remembered folders would copy
        // restored.txt, which is checked for every row.
        TwoTrees restored;
        restored.WriteSource("restored.txt", "r");
        restored.Folder.MakeFolder("destination");
        TempFolder taskFolder;
        // All three task files exist in every row, so gone.vtrt is the one task that cannot be
        // read.
        for (const char* name : {"job.vtrt", "job.VTRT", "job.vtrta"}) WriteTask(task, taskFolder / name);

        WindowDriver d;
        d.Start();
        d.TypeFolder(control::kSourceFolder, Q(restored.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(restored.Destination()));
        // Saved with the settings, so that a run started by mistake would not be held up by a
        // question and would show in the destination.
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        QVERIFY(d.Close());

        // QFETCH made a local copy of the list, so filling in the folder leaves the row itself as
        // it was.
        for (QString& argument : arguments) argument.replace(QStringLiteral("<T>"), Q(taskFolder.Path()));
        d.Start(arguments);
        const bool runs = synchronized;
        if (runs) {
            // An unattended run closes the program through the close sequence.
            QTRY_VERIFY_WITH_TIMEOUT(d.Window().Closed(), 10000);
        } else {
            // Gives a run that should not have started a moment to begin; checked at once,
            // Running() could be false simply because it was too early.
            QTest::qWait(100);
            QVERIFY(!d.Window().Closed());
            QVERIFY(!d.Window().Running());
        }
        QCOMPARE(d.Window().ExitStatus(), exitStatus);
        // The title names the task only when it was opened for someone to look at. After an
        // unattended run it must not, and that is checked too, since the comparison then expects
        // false. The fragment ends at the dot, so it fits both spellings of the ending.
        QCOMPARE(d.Window().windowTitle().startsWith(QStringLiteral("Vantro - job.")), taskOpened && !runs);
        if (taskOpened && !runs) QCOMPARE(d.TextOf(control::kSourceFolder), Q(task.Source()));
        QCOMPARE(Exists(task.Destination() + "from-task.txt"), synchronized);
        QVERIFY(!Exists(restored.Destination() + "restored.txt"));
        // The counts are compared first: a failing QCOMPARE leaves the test, so the loop below
        // cannot reach past the end of BoxTexts.
        QCOMPARE(d.BoxTexts.size(), boxes.size());
        for (qsizetype index = 0; index < boxes.size(); ++index)
            QVERIFY2(d.BoxTexts[index].contains(boxes[index]), qPrintable(d.BoxTexts[index]));
    }

    // Without any screen at all: printing must not need one, and the other arguments are not looked at.
    void HelpAndVersionPrintAndExit_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--help") << QStringList{"--help"} << QStringLiteral("Usage: vantro");
        QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("vantro " VANTRO_VERSION_TEXT "\n");
        // In this row and the last one a task that would really run is on the same command line.
        // The option has to win whether it comes before or after the task.
        QTest::newRow("--help after an auto-execute task")
            << QStringList{"<T>nightly.vtrta", "--help"} << QStringLiteral("Usage: vantro");
        QTest::newRow("--version before a task run")
            << QStringList{"--version", "<T>nightly.vtrt", "run"} << QStringLiteral("vantro " VANTRO_VERSION_TEXT "\n");
    }
    void HelpAndVersionPrintAndExit() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, printed);
        TwoTrees trees;
        trees.WriteSource("a.txt", "a");
        trees.Folder.MakeFolder("destination");
        // Both tasks are complete and ask nothing, so a program that acted on them would copy
        // a.txt. Its absence shows that the other arguments were passed over.
        WriteTask(trees, trees.Folder / "nightly.vtrta");
        WriteTask(trees, trees.Folder / "nightly.vtrt");
        for (QString& argument : arguments) argument.replace(QStringLiteral("<T>"), Q(trees.Folder.Path()));
        IsolatedHome home;
        // Started without the offscreen platform: a program that set up its window before printing
        // would find no screen, and the exit code would not be 0.
        const ProgramResult result = RunProgram(arguments, false);
        QVERIFY2(result.ExitCode == 0, qPrintable(result.Errors));
        QVERIFY2(result.Output.startsWith(printed), qPrintable(result.Output));
        QVERIFY(!Exists(trees.Destination() + "a.txt"));
        // Printing help or the version must not leave a settings file behind either.
        QVERIFY(!Exists(home.Home() + "/.config/Orvane/Vantro/Vantro.ini"));
    }

    // Folder arguments fill the folder fields; with files to copy nothing starts all the same.
    void FolderArgumentsFillTheFieldsAndStartNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("boxes");  // a folder that is not one is said
        QTest::newRow("one folder") << QStringList{"<S>"} << QStringLiteral("<S>") << QString() << 0;
        QTest::newRow("two folders") << QStringList{"<S>", "<D>"} << QStringLiteral("<S>") << QStringLiteral("<D>")
                                     << 0;
        // <S--> and <D--> are the same folders without their last slash; the boxes are still
        // expected to show them with it.
        QTest::newRow("without the trailing slash")
            << QStringList{"<S-->", "<D-->"} << QStringLiteral("<S>") << QStringLiteral("<D>") << 0;
        // The folder that exists is used all the same: the source box is filled, the destination
        // stays empty and one box tells of the missing folder.
        QTest::newRow("a folder and a missing folder")
            << QStringList{"<S>", "<D>gone"} << QStringLiteral("<S>") << QString() << 1;
    }
    void FolderArgumentsFillTheFieldsAndStartNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, boxes);
        TwoTrees trees;
        trees.WriteSource("a.txt", "a");
        trees.Folder.MakeFolder("destination");
        // Used for the arguments and the expected texts alike. If the source were /tmp/x/source/,
        // then <S> would give that path and <S--> /tmp/x/source. The text is passed by value, so
        // the row's own string is not changed.
        const auto place = [&](QString text) {
            QString s = Q(trees.Source());
            QString t = Q(trees.Destination());
            text.replace(QStringLiteral("<S-->"), s.chopped(1)).replace(QStringLiteral("<D-->"), t.chopped(1));
            return text.replace(QStringLiteral("<S>"), s).replace(QStringLiteral("<D>"), t);
        };
        for (QString& argument : arguments) argument = place(argument);
        WindowDriver d;
        d.Start(arguments);
        QTest::qWait(100);
        QVERIFY(!d.Window().Running());
        QVERIFY(!d.Window().Closed());
        QCOMPARE(d.TextOf(control::kSourceFolder), place(source));
        QCOMPARE(d.TextOf(control::kDestinationFolder), place(destination));
        QVERIFY(!Exists(trees.Destination() + "a.txt"));
        QCOMPARE(d.BoxTexts.size(), boxes);
    }

    // Typed key by key, each step compared with the one before it, not with an older text.
    void DestinationFollowsWhileTyping_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // None of these folders is made on disk: the rule works on the text alone. Adding photos/
        // to src/p/ turns bk/p/ into bk/p/photos/.
        QTest::newRow("mirrored parents") << QStringLiteral("src/p/") << QStringLiteral("bk/p/")
                                          << QStringLiteral("photos/") << QStringLiteral("bk/p/photos/");
        // The two paths need not end in the same folder: bk/ has no p/, and what was typed is
        // still added to it, giving bk/photos/.
        QTest::newRow("destination one level up") << QStringLiteral("src/p/") << QStringLiteral("bk/")
                                                  << QStringLiteral("photos/") << QStringLiteral("bk/photos/");
    }
    void DestinationFollowsWhileTyping() {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TempFolder root;
        const QString base = Q(root.Path());
        WindowDriver d;
        d.Start();
        QVERIFY(d.Close());
        // Has to come between the close that writes the settings and the start that reads them.
        QVERIFY(SwitchOnAutoDest(d));
        d.Start();
        // The source first: with an empty destination the rule has nothing to follow.
        d.TypeFolder(control::kSourceFolder, base + source);
        d.TypeFolder(control::kDestinationFolder, base + destination);
        QLineEdit* edit = d.Find<QComboBox>(control::kSourceFolder)->lineEdit();
        edit->setFocus();
        // Moves the cursor to the end without selecting anything, so the keys add to the path;
        // typed over a selection they would replace it.
        edit->end(false);
        for (const QChar c : typed) QTest::keyClicks(edit, QString(c));
        // Checked first, so that a wrong destination below is not caused by a source text that
        // came out differently from what was typed.
        QCOMPARE(d.TextOf(control::kSourceFolder), base + source + typed);
        QCOMPARE(d.TextOf(control::kDestinationFolder), base + expected);
    }

    void UnattendedRunClosesWithoutShuttingDown() {
        TwoTrees trees;
        trees.WriteSource("a.txt", "a");
        trees.Folder.MakeFolder("destination");
        const std::string task = WriteTask(trees, trees.Folder / "job.vtrta");
        WindowDriver d;
        d.Start();
        // Saved as the user's own choice before the unattended run, which has to close the program
        // without acting on it.
        d.Find<QComboBox>(control::kEndAction)->setCurrentIndex(2);  // shut down the computer
        QVERIFY(d.Close());
        d.Start({Q(task)});
        QTRY_VERIFY_WITH_TIMEOUT(d.Window().Closed(), 10000);
        QVERIFY(Exists(trees.Destination() + "a.txt"));
        QVERIFY(d.StartedCommands.empty());
        // The run ends by closing the program, but that must not be written over the choice kept
        // in the settings, which is still 2.
        QVERIFY(ReadWholeFile(d.SettingsPath()).find("<EndAction>2</EndAction>") != std::string::npos);
    }

    void UnattendedRunWithoutAScreenLeavesDestinationLogsAndSettings_data() {
        QTest::addColumn<bool>("askOperation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("copied");
        QTest::newRow("plain task") << false << 0 << true;
        // Nobody can confirm: the questions are answered Cancel and the caller learns of it.
        QTest::newRow("task that asks") << true << 1 << false;
    }
    void UnattendedRunWithoutAScreenLeavesDestinationLogsAndSettings() {
        QFETCH(bool, askOperation);
        QFETCH(int, exitCode);
        QFETCH(bool, copied);
        TwoTrees trees;
        trees.WriteSource("docs/a.txt", "alpha");
        // stale.txt exists only in the destination, so a run that is carried out has to delete it
        // and one that is cancelled has to keep it.
        trees.WriteDestination("stale.txt", "old");
        const std::string task = WriteTask(trees, trees.Folder / "nightly.vtrta", askOperation);
        // Made before the environment is read below, so that the child program keeps its settings
        // and logs in this temporary home, where the test looks for them.
        IsolatedHome home;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VANTRO_BINARY_DIR "/vantro"), {Q(task)});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, program.readAllStandardError().constData());
        QCOMPARE(Exists(trees.Destination() + "docs/a.txt"), copied);
        // Copying and deleting go together: in the plain task the new file is there and the stale
        // one gone, in the cancelled one it is the other way round.
        QCOMPARE(!Exists(trees.Destination() + "stale.txt"), copied);
        const std::string storage = home.Home() + "/.config/Orvane/Vantro/";
        const std::string state = home.Home() + "/.local/state/Orvane/Vantro/";
        // Checked in both rows: the log names the file even when the question was answered with
        // Cancel and nothing was copied.
        QVERIFY(ReadWholeFile(state + "Vantro_Log/VantroLog.txt").find("docs/a.txt") != std::string::npos);
        QVERIFY(ReadWholeFile(storage + "Vantro.ini").find("<Recent") != std::string::npos);
    }

    // Nobody is there to notice an unmounted source drive: the run is refused, the destination kept.
    void UnattendedRunOfAnEmptySourceIsRefusedWithStatusTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow(".vtrta") << QStringList{QStringLiteral("nightly.vtrta")};
        QTest::newRow(".vtrt run") << QStringList{QStringLiteral("nightly.vtrt"), QStringLiteral("run")};
    }
    void UnattendedRunOfAnEmptySourceIsRefusedWithStatusTwo() {
        QFETCH(QStringList, arguments);
        TwoTrees trees;
        // Folders without a single file: such a source counts as empty even though something is in
        // it.
        trees.Folder.MakeFolder("source/only/folders");
        trees.WriteDestination("backup/photo.jpg", "precious");
        ProgramModel model;
        model.SourceFolder = trees.Source();
        model.DestinationFolder = trees.Destination();
        model.Settings.AskOperation = false;
        // With empty folders included, a run that went ahead would create "only" in the
        // destination and remove the photo, so the two checks at the end show that it was refused
        // before it changed anything.
        model.Settings.EmptyFolders = true;
        // Only the first argument is a path and gets the folder put in front; the word "run" of
        // the second row stays as it is.
        arguments[0] = Q(trees.Folder / ToUtf8(arguments[0]));
        QVERIFY(SaveTask(model, ToUtf8(arguments[0])));
        IsolatedHome home;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VANTRO_BINARY_DIR "/vantro"), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // A status of its own: 1 stands for a task that could not be read or was cancelled, so the
        // caller can tell a refused run from those.
        QVERIFY2(program.exitCode() == 2, program.readAllStandardError().constData());
        QVERIFY(Exists(trees.Destination() + "backup/photo.jpg"));
        QVERIFY(!Exists(trees.Destination() + "only"));
        const std::string errorLog =
            ReadWholeFile(home.Home() + "/.local/state/Orvane/Vantro/Vantro_Log/VantroErrorLog.txt");
        // Nobody sees a message box in such a run, so the reason has to be found in the error log;
        // its whole text is shown if the check fails.
        QVERIFY2(errorLog.find("holds nothing to mirror") != std::string::npos, errorLog.c_str());
    }
};

}  // namespace vantro::testing

// The second argument is the name by which the test program is told to run this class alone.
VANTRO_WINDOW_TEST(vantro::testing::StartupTest, "startup_test")
#include "startup_test.moc"
