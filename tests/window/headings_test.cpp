// The caption and counter above each list say what the list below holds, after every run and load:
// "Source folder: N item(s)" for its rows and "= +M =" / "= -M =" for its marked rows.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QTest>

#include "window/catalogue_view.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Each value decides how the two trees are filled and which steps follow the first Analyze. The
// values travel through the int "scenario" column and are cast back in the test body.
enum class Scenario { Analyze, AnalyzeThenExecute, EmptyDestination, FoldersOnlySource, ContentFile, Unticked };

// The mark is read from the check state of column 0. A partly checked row does not count, as the
// comparison is with Qt::Checked alone.
int MarkedRows(const QAbstractItemModel* model) {
    int marked = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked) ++marked;
    return marked;
}

// The texts each side must show for the rows its list has now.
QStringList ExpectedHeadings(const WindowDriver& d) {
    // The four texts go in as source caption, source counter, destination caption, destination
    // counter. ShownHeadings uses the same order, since the two lists are compared position by
    // position.
    QStringList texts;
    for (const bool source : {true, false}) {
        const auto* view =
            d.Find<window::CatalogueView>(source ? control::kSourceCatalogue : control::kDestinationCatalogue);
        const QAbstractItemModel* model = view->model();
        // For a source list of three rows with two marked, this pass adds "Source folder: 3
        // item(s)" and "= +2 =".
        texts << QStringLiteral("%1: %2 item(s)")
                     .arg(source ? QStringLiteral("Source folder") : QStringLiteral("Destination folder"))
                     .arg(model->rowCount());
        texts << QStringLiteral("= %1%2 =")
                     .arg(source ? QStringLiteral("+") : QStringLiteral("-"))
                     .arg(MarkedRows(model));
    }
    return texts;
}

// Reads the texts the window shows now, without waiting, so the list has to be settled before the
// call.
QStringList ShownHeadings(const WindowDriver& d) {
    return {d.TextOf(control::kSourceCaption), d.TextOf(control::kSourceCounter),
            d.TextOf(control::kDestinationCaption), d.TextOf(control::kDestinationCounter)};
}

}  // namespace

class HeadingsTest : public QObject {
    Q_OBJECT

private slots:
    void CaptionsAndCountersDescribeTheLists_data() {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<int>("sourceRows");  // a check that the scenario did what it says
        QTest::newRow("analyze") << int(Scenario::Analyze) << 3;
        // Execute removes deleted rows and unmarks copied ones.
        QTest::newRow("analyze, then execute") << int(Scenario::AnalyzeThenExecute) << 3;
        QTest::newRow("empty destination folder") << int(Scenario::EmptyDestination) << 3;
        // A scan that adds folder rows only used to leave the caption as it was.
        QTest::newRow("source of folders only") << int(Scenario::FoldersOnlySource) << 1;
        // The loaded file brings back the three rows that were saved, over a list that held one.
        QTest::newRow("content file loaded") << int(Scenario::ContentFile) << 3;
        // Unticking changes the marks only, so the row count stays at three while the counter has
        // to drop by one.
        QTest::newRow("row unticked by hand") << int(Scenario::Unticked) << 3;
    }
    void CaptionsAndCountersDescribeTheLists() {
        QFETCH(int, scenario);
        QFETCH(int, sourceRows);
        const auto what = static_cast<Scenario>(scenario);
        TwoTrees trees;
        if (what == Scenario::FoldersOnlySource) {
            // One folder lies inside the other and there is no file at all, yet the table expects
            // a single row.
            trees.Folder.MakeFolder("source/a/b");
        } else {
            trees.WriteSource("1.txt", "one");
            trees.WriteSource("2.txt", "two");
            trees.WriteSource("3.txt", "three");
        }
        if (what == Scenario::EmptyDestination) {
            trees.Folder.MakeFolder("destination");
        } else {
            // One file that the source has too, with the same text, and one that exists only here.
            trees.WriteDestination("1.txt", "one");
            trees.WriteDestination("extra.txt", "x");
        }
        WindowDriver d;
        d.Start();
        // The test has no step that answers a question, so asking is switched off before any run.
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        // The source of folders only can get its expected row from nothing but a folder, so this
        // option is on for all scenarios.
        d.Find<QCheckBox>(control::kEmptyFolders)->setChecked(true);
        d.TypeFolder(control::kSourceFolder, Q(trees.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        const std::string content = trees.Folder / "source.vtrc";
        if (what == Scenario::ContentFile) {
            // A content file of the full source, saved, then read back over a smaller list.
            d.Click(control::kAnalyze);
            QVERIFY(d.WaitForIdle());
            // The answer has to be queued before the command is triggered, because the command
            // asks for its file at once.
            d.FileAnswers = {Q(content)};
            d.Action(command::kSaveSourceContent)->trigger();
            TwoTrees other;
            other.WriteSource("only.txt", "o");
            other.Folder.MakeFolder("destination");
            d.TypeFolder(control::kSourceFolder, Q(other.Source()));
            d.TypeFolder(control::kDestinationFolder, Q(other.Destination()));
            d.Click(control::kAnalyze);
            QVERIFY(d.WaitForIdle());
            // Shows that the list really shrank to one row, so the three rows expected later can
            // come only from the content file.
            QCOMPARE(d.TextOf(control::kSourceCaption), QStringLiteral("Source folder: 1 item(s)"));
            d.FileAnswers = {Q(content)};
            d.Action(command::kOpenSourceContent)->trigger();
        } else {
            d.Click(control::kAnalyze);
            QVERIFY(d.WaitForIdle());
        }
        if (what == Scenario::AnalyzeThenExecute) {
            d.Click(control::kExecute);
            QVERIFY(d.WaitForIdle());
        }
        auto* sourceView = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        if (what == Scenario::Unticked) {
            QAbstractItemModel* model = sourceView->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                // Rows without a mark are passed over so that setData makes a real change; the
                // loop ends after the first row it unticks.
                if (index.data(Qt::CheckStateRole).value<Qt::CheckState>() != Qt::Checked) continue;
                QVERIFY(model->setData(index, Qt::Unchecked, Qt::CheckStateRole));
                break;
            }
        }
        // The row count is polled because no wait follows the loading of a content file. It also
        // has to be right before the headings are compared, or both sides could agree on the wrong
        // list.
        QTRY_COMPARE(sourceView->model()->rowCount(), sourceRows);
        // The expected texts are built from the live models, so the table fixes the source row
        // count but no number of marks.
        QCOMPARE(ShownHeadings(d), ExpectedHeadings(d));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::HeadingsTest, "headings_test")
#include "headings_test.moc"
