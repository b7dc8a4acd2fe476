// The commands of the window as a person gives them: the folder check's warnings, the keys, header
// clicks, the task and log commands of the File menu, drops, double clicks and tips on the lists.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include "window/catalogue_view.h"
#include "window/sparse_files.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Reads the display text in the model's current row order, which is what the sorting tests compare
// after a click on a header.
QStringList ColumnTexts(const QAbstractItemModel* model, int column) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
}

// The names are sorted, so the result does not depend on row order. That lets a test compare the
// ticked set before and after the list itself has been sorted.
QStringList MarkedNames(const QAbstractItemModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
            names << model->index(row, 0).data().toString();
    }
    names.sort();
    return names;
}

// Clicks the middle of the section, away from the edges where a press would start resizing the
// column. The event goes to the header's viewport, whose coordinates sectionViewportPosition uses.
void ClickHeader(window::CatalogueView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Sends the two events a real drag ends with, without a mouse. The drag enter has to come first,
// because Qt hands a drop to the widget that accepted the enter. sendEvent returns after delivery,
// so the mime data on the stack outlives both events.
void Drop(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF where(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The trees start out empty and the window is already running, so each test creates the
    // folders and files it needs before it types their paths or starts a run.
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
    }
    void cleanup() {
        // The driver is released first, so the window no longer exists when the folders are
        // removed.
        driver_.reset();
        trees_.reset();
    }

    void FolderCheckRefusesWithAWarning_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        // The two row counts say how often the Add folder button of that side is clicked; 0 leaves
        // its list empty. With synchronize false the test clicks Analyze instead. An empty
        // browserTitle means that no folder browser may be asked for.
        QTest::addColumn<int>("sourceRows");
        QTest::addColumn<int>("destinationRows");
        QTest::addColumn<bool>("synchronize");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("browserTitle");
        // <S> and <D> stand for the existing source and destination folders, <M> for a missing one.
        QTest::newRow("no source") << ""
                                   << "<D>" << 0 << 0 << false << "No source folder selected!"
                                   << "Please select source folder";
        QTest::newRow("no destination") << "<S>"
                                        << "" << 0 << 0 << false << "No destination folder selected!"
                                        << "Please select destination folder";
        QTest::newRow("missing source") << "<M>"
                                        << "<D>" << 0 << 0 << false << "Folder '<M>' does not exist!"
                                        << "";
        QTest::newRow("missing destination") << "<S>"
                                             << "<M>" << 0 << 0 << true << "Folder '<M>' does not exist!"
                                             << "";
        QTest::newRow("same folder") << "<S>"
                                     << "<S>" << 0 << 0 << false << "Source and destination folder are the same"
                                     << "";
        // Both folders exist, but the lists are uneven, and the side with fewer rows is the one
        // reported. Three source rows against two leave a destination lacking; the next case, one
        // against two, leaves a source lacking.
        QTest::newRow("more source rows") << "<S>"
                                          << "<D>" << 3 << 2 << true << "No destination folder selected!"
                                          << "";
        QTest::newRow("fewer source rows") << "<S>"
                                           << "<D>" << 1 << 2 << true << "No source folder selected!"
                                           << "";
    }
    void FolderCheckRefusesWithAWarning() {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, sourceRows);
        QFETCH(int, destinationRows);
        QFETCH(bool, synchronize);
        QFETCH(QString, message);
        QFETCH(QString, browserTitle);
        WindowDriver& d = *driver_;
        trees_->Folder.MakeFolder("source");
        trees_->Folder.MakeFolder("destination");
        // Fills in the placeholders in the inputs and in the expected message alike. "Folder '<M>'
        // does not exist!" thus expects the path with its closing slash, just as it was typed.
        const auto resolve = [&](QString text) {
            text.replace(QStringLiteral("<S>"), Q(trees_->Source()));
            text.replace(QStringLiteral("<D>"), Q(trees_->Destination()));
            return text.replace(QStringLiteral("<M>"), Q(trees_->Folder / "missing/"));
        };
        d.TypeFolder(control::kSourceFolder, resolve(source));
        // The clicks follow directly on typing the folder, while the field still holds it, so
        // repeated clicks give repeated rows for one folder.
        for (int row = 0; row < sourceRows; ++row) d.Click(control::kSourceAddFolder);
        d.TypeFolder(control::kDestinationFolder, resolve(destination));
        for (int row = 0; row < destinationRows; ++row) d.Click(control::kDestinationAddFolder);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The icon is copied while the box is open, since the box itself is not at hand once the
        // click has returned.
        d.InspectBox = [&](QMessageBox& box) { icon = box.icon(); };
        d.Click(synchronize ? control::kSynchronize : control::kAnalyze);
        // Comparing whole lists also proves that exactly one box came up: a second warning would
        // make the list longer and fail.
        QCOMPARE(d.BoxTexts, QStringList{resolve(message)});
        QCOMPARE(d.BoxTitles, QStringList{"Vantro"});
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(d.FolderTitles, browserTitle.isEmpty() ? QStringList{} : QStringList{browserTitle});
        // A refusal must come before any work starts: no run is active and the status line is
        // still empty.
        QVERIFY(!d.Window().Running());
        QCOMPARE(d.TextOf(control::kStatusLine), QString());
    }

    void AnalyzeIgnoresUnevenFolderLists() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("a.txt", "a");
        trees_->Folder.MakeFolder("destination");
        trees_->MatchTime("");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        // Two source rows against no destination row. Synchronize refuses uneven lists in the test
        // above, whereas Analyze has to go through without a message box.
        d.Click(control::kSourceAddFolder);
        d.Click(control::kSourceAddFolder);
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QVERIFY(d.BoxTexts.isEmpty());
        QTRY_COMPARE(d.Status(), QStringLiteral("Analyze done. (00:00:00)"));
    }

    void KeysGiveTheirMenuCommands_data() {
        // In each case one of the last two columns is filled and the other is empty. The filled
        // one decides whether the test looks for a file dialog or for a path given to the opener.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("fileFilter");  // the first filter of the file dialog asked for
        QTest::addColumn<QString>("opened");      // or the end of the path handed to the opener
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "Vantro task(*.vtrt)"
                                << "";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "Vantro task(*.vtrt)"
                                << "";
        QTest::newRow("Ctrl+Alt+O") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << "Vantro content(*.vtrc)"
                                    << "";
        QTest::newRow("Alt+O") << int(Qt::Key_O) << int(Qt::AltModifier) << "Vantro content(*.vtrc)"
                               << "";
        QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << "Vantro content(*.vtrc)"
                                    << "";
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << "Vantro content(*.vtrc)"
                               << "";
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::ControlModifier) << ""
                                << "/VantroLog.txt";
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << ""
                                << "/VantroErrorLog.txt";
    }
    void KeysGiveTheirMenuCommands() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, fileFilter);
        QFETCH(QString, opened);
        WindowDriver& d = *driver_;
        // Both lists hold a row, so the content commands have something to save; both logs exist.
        trees_->WriteSource("a.txt", "a");
        trees_->WriteDestination("b.txt", "b");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        // Qt matches shortcuts against the active window, so without activation the key press
        // would reach no menu command.
        QVERIFY(d.Activate());
        QTest::keyClick(d.Find<QWidget>(control::kSourceCatalogue), static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        if (!fileFilter.isEmpty()) {
            // One request in the record shows that the key triggered a single command. Only the
            // first filter is compared, as it tells the task dialogs from the content dialogs.
            QCOMPARE(d.FileRequests.size(), std::size_t{1});
            QCOMPARE(d.FileRequests.front().NameFilters.front(), fileFilter);
        } else {
            QCOMPARE(d.OpenedPaths.size(), 1);
            QVERIFY2(d.OpenedPaths.front().endsWith(opened), qPrintable(d.OpenedPaths.front()));
        }
    }

    void ContentDialogsNameTheirSide_data() {
        QTest::addColumn<int>("menuCommand");
        QTest::addColumn<QString>("title");
        QTest::newRow("open source") << int(command::kOpenSourceContent) << "Source folder content: Open";
        QTest::newRow("save source") << int(command::kSaveSourceContent) << "Source folder content: Save as";
        QTest::newRow("open destination")
            << int(command::kOpenDestinationContent) << "Destination folder content: Open";
        QTest::newRow("save destination")
            << int(command::kSaveDestinationContent) << "Destination folder content: Save as";
    }
    void ContentDialogsNameTheirSide() {
        QFETCH(int, menuCommand);
        QFETCH(QString, title);
        WindowDriver& d = *driver_;
        trees_->WriteSource("a.txt", "a");
        trees_->WriteDestination("b.txt", "b");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        // The action is triggered after an analysis that put a row in each list, so the two save
        // commands have content to offer. The title then shows which side the command took.
        d.Action(menuCommand)->trigger();
        QCOMPARE(d.FileRequests.size(), std::size_t{1});
        QCOMPARE(d.FileRequests.front().Title, title);
    }

    // Analyze is the window's default button: Enter starts it from any control but another button
    // or a list, which take Enter for themselves.
    void EnterStartsAnalyzeUnlessAButtonOrAListHasTheFocus_data() {
        // The focus column names the control that gets the key. Analyzed tells whether a run must
        // follow, and browsed how many folder browsers must have been asked for.
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("analyzed");
        QTest::addColumn<int>("browsed");
        QTest::newRow("source folder field") << int(control::kSourceFolder) << int(Qt::Key_Return) << true << 0;
        QTest::newRow("destination folder field, keypad Enter")
            << int(control::kDestinationFolder) << int(Qt::Key_Enter) << true << 0;
        QTest::newRow("check box") << int(control::kCheckSize) << int(Qt::Key_Return) << true << 0;
        // A list takes Enter for itself (it opens the row's file).
        QTest::newRow("catalogue list") << int(control::kDestinationCatalogue) << int(Qt::Key_Return) << false << 0;
        // With the focus on Analyze itself Enter must still start the run, although it is a
        // button. Browse in the next case takes the key for itself and opens its folder browser.
        QTest::newRow("Analyze itself") << int(control::kAnalyze) << int(Qt::Key_Return) << true << 0;
        QTest::newRow("browse button") << int(control::kSourceBrowse) << int(Qt::Key_Return) << false << 1;
    }
    void EnterStartsAnalyzeUnlessAButtonOrAListHasTheFocus() {
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(bool, analyzed);
        QFETCH(int, browsed);
        WindowDriver& d = *driver_;
        trees_->WriteSource("a.txt", "a");
        trees_->Folder.MakeFolder("destination");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        QVERIFY(d.Activate());
        QWidget* target = d.Find<QWidget>(focus);
        // A person types into the edit field of an editable combo box, so focus and key go to that
        // field and not to the box around it.
        if (auto* combo = qobject_cast<QComboBox*>(target)) target = combo->lineEdit();
        target->setFocus();
        // Focus may arrive with a later event, hence the repeated check. A key sent earlier could
        // be handled as if another control had the focus.
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        QVERIFY(d.WaitForIdle());
        auto* sourceView = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        if (analyzed) {
            // The single row is a.txt, the one file in the source. Where no run may start, the
            // list must still be empty, and that is read once after the window is idle.
            QTRY_COMPARE(sourceView->model()->rowCount(), 1);
        } else {
            QCOMPARE(sourceView->model()->rowCount(), 0);
        }
        QCOMPARE(d.FolderTitles.size(), browsed);
        // Checked after the key press, so it also shows that giving another button the focus has
        // not moved the default away from Analyze.
        QVERIFY(d.Find<QPushButton>(control::kAnalyze)->isDefault());
    }

    void QuitRunsTheCloseSequence() {
        WindowDriver& d = *driver_;
        // Gives the settings file a value to look for. The close sequence has to write it, so the
        // file is read after Closed() has become true.
        d.Find<QCheckBox>(control::kCheckSize)->setChecked(true);
        QVERIFY(d.Activate());
        QTest::keyClick(d.Find<QWidget>(control::kAnalyze), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(d.Window().Closed());
        QVERIFY(!d.Window().isVisible());
        QVERIFY(ReadWholeFile(d.SettingsPath()).find("<CheckSize>1</CheckSize>") != std::string::npos);
    }

    void HeaderClicksSortByEachColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");  // file names in the order of the first click
        // Sizes compare as numbers (9 before 10), names and dates without letter case.
        QTest::newRow("Filename") << 0 << QStringList{"A.txt|a.txt", "b.txt", "c.txt"};
        // The sizes 9, 10, 100 and 200 belong to b, A, c and a. Compared as text, 9 would come
        // last instead of first.
        QTest::newRow("Size") << 1 << QStringList{"b.txt", "A.txt", "c.txt", "a.txt"};
        // Oldest first: c is 4 days old, a is 3, b is 2 and A is 1.
        QTest::newRow("Date") << 2 << QStringList{"c.txt", "a.txt", "b.txt", "A.txt"};
    }
    void HeaderClicksSortByEachColumn() {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        WindowDriver& d = *driver_;
        // name, size, modification time (days ago)
        const struct {
            const char* Name;
            int Size;
            int DaysAgo;
        } files[] = {{"b.txt", 9, 2}, {"A.txt", 10, 1}, {"c.txt", 100, 4}, {"a.txt", 200, 3}};
        for (const auto& file : files) {
            const std::string path =
                trees_->WriteSource(file.Name, std::string(static_cast<std::size_t>(file.Size), 'x'));
            // setFileTime works on an open file, so the handle is opened first. The time is set
            // after the content has been written, because the write itself would set it to now.
            QFile handle(Q(path));
            QVERIFY(handle.open(QIODevice::ReadWrite));
            QVERIFY(handle.setFileTime(QDateTime::currentDateTime().addDays(-file.DaysAgo),
                                       QFileDevice::FileModificationTime));
        }
        // The destination copy of a.txt has the same size but a newer time. With the date check
        // off that is no difference, so a.txt stays unticked while the other three rows are
        // ticked. A tick that stayed at its row number during a sort would then show up.
        trees_->WriteDestination("a.txt", std::string(200, 'x'));
        d.Find<QCheckBox>(control::kCheckDate)->setChecked(false);
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        auto* view = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        QTRY_COMPARE(view->model()->rowCount(), 4);
        const QStringList marksBefore = MarkedNames(view->model());
        QCOMPARE(marksBefore, (QStringList{"A.txt", "b.txt", "c.txt"}));

        ClickHeader(view, column);
        QStringList names = ColumnTexts(view->model(), 0);
        // The "|" occurs in the Filename case alone, where A.txt and a.txt are equal once letter
        // case is ignored.
        if (ascending.front().contains(u'|')) {
            // Names that differ only in letter case may come in either order.
            const QStringList either = ascending.front().split(u'|');
            const QStringList other{either.back(), either.front()};
            QVERIFY(names.mid(0, 2) == either || names.mid(0, 2) == other);
            // Two rows leave the names but one entry leaves the expectation, since "A.txt|a.txt"
            // stood for both. Each list is then left with b.txt and c.txt.
            names = names.mid(2);
            ascending = ascending.mid(1);
        }
        QCOMPARE(names.mid(names.size() - ascending.size()), ascending);
        // Each row keeps its own check box.
        QCOMPARE(MarkedNames(view->model()), marksBefore);

        ClickHeader(view, column);
        // The second click sorts descending, so turning the list round must give the ascending
        // order again. In the Filename case it holds four names against two expected ones, and
        // mid(2) drops the pair already checked.
        QStringList reversed = ColumnTexts(view->model(), 0);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed.mid(reversed.size() - ascending.size()), ascending);
        QCOMPARE(MarkedNames(view->model()), marksBefore);
    }

    void HeaderClicksDuringARunAreIgnored() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("small.txt", "s");
        trees_->Folder.MakeFolder("destination");
        // The sparse files and the content check keep the run going long enough for a click to
        // fall inside it.
        WriteSparseFiles(trees_->Source(), 200);
        WriteSparseFiles(trees_->Destination(), 200);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        // Waits until the status line reports the check, so the header click below really falls
        // within the run and not before it.
        QTRY_VERIFY(d.TextOf(control::kStatusLine).startsWith(QStringLiteral("Checking")));
        auto* view = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        ClickHeader(view, 1);
        d.Click(control::kStop);
        QVERIFY(d.WaitForIdle(5000));
        // Had the click during the run counted, this one would sort the sizes descending.
        ClickHeader(view, 1);
        // small.txt holds one byte, so its size leads an ascending list. A counted first click
        // would have made this the second one, and the order would be descending.
        QCOMPARE(ColumnTexts(view->model(), 1).front(), QStringLiteral("1"));
    }

    void SaveWithoutATaskAsksForANameThenSavesInPlace() {
        WindowDriver& d = *driver_;
        trees_->Folder.MakeFolder("source");
        trees_->Folder.MakeFolder("destination");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        // A name typed without its extension gets ".vtrt".
        d.FileAnswers.push_back(Q(trees_->Folder / "nightly"));
        d.Action(command::kSaveTask)->trigger();
        QCOMPARE(d.FileRequests.size(), std::size_t{1});
        QCOMPARE(d.FileRequests.front().Kind, window::FileDialogKind::Save);
        QCOMPARE(d.FileRequests.front().NameFilters,
                 (QStringList{"Vantro task(*.vtrt)", "Vantro task autoexec(*.vtrta)"}));
        const std::string task = trees_->Folder / "nightly.vtrt";
        QVERIFY(QFileInfo::exists(Q(task)));
        QCOMPARE(d.Window().windowTitle(), QStringLiteral("Vantro - nightly.vtrt"));
        // The title alone would not prove the save, so the file is searched for the source path as
        // well.
        QVERIFY(ReadWholeFile(task).find(trees_->Source()) != std::string::npos);
        QVERIFY(d.Action(RecentTasksFirstCommand) != nullptr);

        // With a current task Save writes in place, without a dialog.
        d.Find<QCheckBox>(control::kCheckDate)->setChecked(true);
        d.Action(command::kSaveTask)->trigger();
        // The count is still one from the first save, so no second dialog was asked for.
        QCOMPARE(d.FileRequests.size(), std::size_t{1});
        QVERIFY(ReadWholeFile(task).find("<VTRT_CHECKDATE>1</VTRT_CHECKDATE>") != std::string::npos);

        // Opening it again after changes brings its folders and options back.
        d.TypeFolder(control::kSourceFolder, QStringLiteral("/elsewhere/"));
        d.Find<QCheckBox>(control::kCheckDate)->setChecked(false);
        d.FileAnswers.push_back(Q(task));
        d.Action(command::kOpenTask)->trigger();
        QCOMPARE(d.TextOf(control::kSourceFolder), Q(trees_->Source()));
        QVERIFY(d.Find<QCheckBox>(control::kCheckDate)->isChecked());

        // A cancelled Save as changes nothing.
        d.Action(command::kSaveTaskAs)->trigger();
        QCOMPARE(d.Window().windowTitle(), QStringLiteral("Vantro - nightly.vtrt"));
    }

    void SavingATaskThatWouldNotReadBackIsRefusedWithItsReason() {
        WindowDriver& d = *driver_;
        const QString source = Q(trees_->Folder.MakeFolder("source"));
        // The source path contains a tag in the task file's own notation. Written out as it
        // stands, the text could be read back as a separate value, so the save has to be refused.
        d.TypeFolder(control::kSourceFolder, source + QStringLiteral("<VTRT_SLAVE>/elsewhere/</VTRT_SLAVE>/"));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Folder.MakeFolder("destination")));
        const std::string task = trees_->Folder / "marked.vtrt";
        d.FileAnswers.push_back(Q(task));
        d.Action(command::kSaveTaskAs)->trigger();
        QCOMPARE(d.BoxTexts.size(), 1);
        QVERIFY2(d.BoxTexts.front().startsWith(QStringLiteral("Not saved: '%1': the value ").arg(Q(task))),
                 qPrintable(d.BoxTexts.front()));
        QVERIFY(d.BoxTexts.front().contains(QStringLiteral("\"<VTRT_SLAVE>\"")));
        // The refusal must leave no trace: no file on disk, and a window title that does not name
        // the task as the current one.
        QVERIFY(!QFileInfo::exists(Q(task)));
        QVERIFY(d.Window().windowTitle() != QStringLiteral("Vantro - marked.vtrt"));
    }

    void LogCommands() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("a.txt", "a");
        trees_->Folder.MakeFolder("destination");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        QAction* enable = d.Action(command::kEnableLog);
        QAction* archive = d.Action(command::kArchiveLog);
        QVERIFY(enable->isCheckable() && archive->isCheckable());
        // trigger() toggles a checkable action, so it is called only where the option is off.
        // Called regardless, it would switch off an option that was already on.
        if (!enable->isChecked()) enable->trigger();
        if (!archive->isChecked()) archive->trigger();
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        // One run leaves one log. It takes a second run with archiving on before the folder holds
        // both an archived log and a current one, which the count of at least two checks.
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        const QString logFolder = Q(d.Home().Home() + "/.local/state/Orvane/Vantro/Vantro_Log/");
        // The second run archived the first one's logs.
        QTRY_VERIFY(QDir(logFolder).entryList({"VantroLog*.txt"}, QDir::Files).size() >= 2);
        d.Action(command::kOpenLogFolder)->trigger();
        QCOMPARE(d.OpenedPaths.size(), 1);
        // cleanPath removes differences such as a closing slash, so the comparison is about the
        // folder and not its spelling.
        QCOMPARE(QDir::cleanPath(d.OpenedPaths.front()), QDir::cleanPath(logFolder));
        d.Action(command::kClearLog)->trigger();
        // This pattern is wider than the one above: VantroErrorLog.txt matches it too, so Clear
        // has to remove both kinds of log.
        QCOMPARE(QDir(logFolder).entryList({"Vantro*.txt"}, QDir::Files), QStringList{});
        // Off, a run writes no log at all.
        enable->trigger();
        QVERIFY(!enable->isChecked());
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        d.Action(command::kViewLog)->trigger();
        QCOMPARE(QDir(logFolder).entryList({"VantroLog*.txt"}, QDir::Files), QStringList{});
        // The one path is the log folder opened earlier. View log must add nothing here, as there
        // is no log file to show.
        QCOMPARE(d.OpenedPaths.size(), 1);
    }

    void DroppedFoldersFillTheEmptyFieldsAndATaskOpens() {
        WindowDriver& d = *driver_;
        const std::string source = trees_->Folder.MakeFolder("source");
        const std::string destination = trees_->Folder.MakeFolder("destination");
        // With both fields empty the first folder goes to the source. The second finds the source
        // filled and goes to the destination, leaving the first as it was.
        Drop(&d.Window(), Q(source));
        QCOMPARE(d.TextOf(control::kSourceFolder), Q(source));
        QCOMPARE(d.TextOf(control::kDestinationFolder), QString());
        Drop(&d.Window(), Q(destination));
        QCOMPARE(d.TextOf(control::kSourceFolder), Q(source));
        QCOMPARE(d.TextOf(control::kDestinationFolder), Q(destination));

        d.FileAnswers.push_back(Q(trees_->Folder / "job.vtrt"));
        d.Action(command::kSaveTaskAs)->trigger();
        // The source is emptied after the task was saved. A dropped task file must be opened,
        // which brings the saved folder back, and not be entered as a folder in the empty field.
        d.Find<QComboBox>(control::kSourceFolder)->setEditText(QString());
        Drop(&d.Window(), Q(trees_->Folder / "job.vtrt"));
        QCOMPARE(d.TextOf(control::kSourceFolder), Q(source));
        QCOMPARE(d.Window().windowTitle(), QStringLiteral("Vantro - job.vtrt"));
    }

    void DropDuringARunChangesNothing() {
        WindowDriver& d = *driver_;
        trees_->Folder.MakeFolder("source");
        trees_->Folder.MakeFolder("destination");
        WriteSparseFiles(trees_->Source(), 200);
        WriteSparseFiles(trees_->Destination(), 200);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.Click(control::kSourceAddFolder);
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Find<QComboBox>(control::kSourceFolder)->setEditText(QString());
        d.Click(control::kAnalyze);  // refused: the source field is empty
        d.Find<QComboBox>(control::kSourceFolder)->setEditText(Q(trees_->Source()));
        d.Click(control::kAnalyze);
        // The folder is dropped once the run is known to be active. Dropped earlier, it would test
        // the window at rest.
        QTRY_VERIFY(d.Window().Running());
        const std::string other = trees_->Folder.MakeFolder("other");
        Drop(&d.Window(), Q(other));
        d.Click(control::kStop);
        QVERIFY(d.WaitForIdle(5000));
        QCOMPARE(d.TextOf(control::kSourceFolder), Q(trees_->Source()));
        QCOMPARE(d.TextOf(control::kDestinationFolder), Q(trees_->Destination()));
    }

    void DoubleClickOpensTheFileAndTheTipShowsItsParts() {
        WindowDriver& d = *driver_;
        // The file lies in a subfolder, so the test can tell the two uses apart: the opener gets
        // the full path, while the tip starts with the bare file name.
        trees_->WriteSource("docs/report.txt", "12345");
        trees_->Folder.MakeFolder("destination");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        auto* view = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        QTRY_COMPARE(view->model()->rowCount(), 1);
        // A double click on empty space, with no row selected, opens nothing.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 3));
        QCOMPARE(d.OpenedPaths, QStringList{});
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        // A single click first selects the row, as it would under a person's hand; the double
        // click then opens that row's file once.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(d.OpenedPaths, QStringList{Q(trees_->Source() + "docs/report.txt")});
        // The mouse rests on the row: its tip names the file, its size and its date.
        QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        QVERIFY2(tip.startsWith(QStringLiteral("report.txt\n5\n")), qPrintable(tip));
        // Two line breaks make three lines: the file name, the size 5 for the content "12345", and
        // the date.
        QCOMPARE(tip.count(u'\n'), 2);
        // The tip belongs to the whole application and not to this window, so it is hidden here
        // and cannot stay visible into the next test.
        QToolTip::hideText();
    }

    void LayoutKeepsTwoHalvesAndAMinimumSize() {
        WindowDriver& d = *driver_;
        d.Window().resize(300, 200);
        // The request for 300 by 200 must be held at the minimum or above. The size is checked
        // repeatedly because a resize may take effect with later events.
        QTRY_VERIFY(d.Window().width() >= 640 && d.Window().height() >= 460);
        // One odd and one even width: at 901 the two lists cannot share the space evenly, which is
        // why their widths may differ by one pixel below.
        for (const int width : {901, 1200}) {
            d.Window().resize(width, 700);
            QTRY_COMPARE(d.Window().width(), width);
            const QWidget* source = d.Find<QWidget>(control::kSourceCatalogue);
            const QWidget* destination = d.Find<QWidget>(control::kDestinationCatalogue);
            const QRect left(source->mapTo(&d.Window(), QPoint()), source->size());
            const QRect right(destination->mapTo(&d.Window(), QPoint()), destination->size());
            // QRect::right() is the last pixel inside the rectangle, so the gap needs the extra -
            // 1. If the left list ends at pixel 99 and the right one begins at 110, the gap is 110
            // - 99 - 1 = 10.
            QCOMPARE(right.left() - left.right() - 1, 10);
            QVERIFY(std::abs(left.width() - right.width()) <= 1);
            // The bottom row sits around the middle: Analyze and Check again left of it, Execute and
            // Synchronize right of it.
            const int middle = d.Window().width() / 2;
            // The right edge of Check again, its origin plus its width, must not pass the middle,
            // and the left edge of Execute must not come before it. At width 901 the middle is
            // 450.
            QVERIFY(d.Find<QWidget>(control::kCheckAgain)
                        ->mapTo(&d.Window(), QPoint(d.Find<QWidget>(control::kCheckAgain)->width(), 0))
                        .x() <= middle);
            QVERIFY(d.Find<QWidget>(control::kExecute)->mapTo(&d.Window(), QPoint()).x() >= middle);
        }
    }

    void ToolTipsOfTheFolderControls() {
        WindowDriver& d = *driver_;
        const struct {
            int Id;
            const char* Tip;
        } tips[] = {{control::kSourceClearHistory, "Clear list"},
                    {control::kDestinationClearList, "Clear list"},
                    {control::kSourceAddFolder, "Add folder to list"},
                    {control::kDestinationRemoveFolders, "Remove selected folders from list"},
                    {control::kSourceBrowse, "Source folder"},
                    {control::kDestinationFolder, "Destination folder"}};
        for (const auto& tip : tips) QCOMPARE(d.Find<QWidget>(tip.Id)->toolTip(), QString::fromUtf8(tip.Tip));
    }

private:
    // The id under which the save test looks up an action after its first save. It has to agree
    // with the id the window gives that action, or the lookup finds nothing.
    static constexpr int RecentTasksFirstCommand = 57616;
    // The order matters: members are destroyed from last to first, so the window would go before
    // its folders even if cleanup() had not run.
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::CommandsTest, "commands_test")
#include "commands_test.moc"
