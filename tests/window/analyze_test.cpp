// Analyze as a person does it: type both folders, click Analyze, read the lists and captions.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "window/catalogue_view.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// Gives the display text of one column in the model's current row order, so the position in the
// list is also the row number.
QStringList Column(QAbstractItemModel* model, int column) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
}

// The check state is read from column 0, where the file name stands too. Names come in row order;
// a caller that compares several has to sort them.
QStringList Marked(QAbstractItemModel* model) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
            texts << model->index(row, 0).data().toString();
    }
    return texts;
}

}  // namespace

class AnalyzeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        trees_->WriteSource("a.txt", "alpha");
        trees_->WriteSource("docs/b.txt", "bravo!");
        trees_->WriteSource("same.txt", "same");
        trees_->WriteDestination("same.txt", "same");
        trees_->WriteDestination("old.txt", "old");
        // Times are matched after the writes, since writing a file again would give it a new
        // modification time.
        trees_->MatchTime("same.txt");
        trees_->MatchTime("");
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
    }
    void cleanup() {
        // The window goes before the folders it works on, so the trees are still there while the
        // driver shuts down.
        driver_.reset();
        trees_.reset();
    }

    void AnalyzeShowsRowsMarksCaptionsAndStatus() {
        WindowDriver& d = *driver_;
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        auto* sourceView = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        auto* destinationView = d.Find<window::CatalogueView>(control::kDestinationCatalogue);
        // The testers are attached while the lists are still empty, so they check the models'
        // signals and indexes as the rows arrive. In QtTest mode a violation counts as a failure
        // of this test.
        QAbstractItemModelTester sourceTester(sourceView->model(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester destinationTester(destinationView->model(),
                                                   QAbstractItemModelTester::FailureReportingMode::QtTest);
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QTRY_COMPARE(d.Status(), QStringLiteral("Analyze done. (00:00:00)"));
        // Three items are a.txt, docs/b.txt and same.txt: the folder docs adds no item of its own.
        // The destination's two are same.txt and old.txt.
        QCOMPARE(d.TextOf(control::kSourceCaption), QStringLiteral("Source folder: 3 item(s)"));
        QCOMPARE(d.TextOf(control::kDestinationCaption), QStringLiteral("Destination folder: 2 item(s)"));
        QCOMPARE(d.TextOf(control::kSourceCounter), QStringLiteral("= +2 ="));
        QCOMPARE(d.TextOf(control::kDestinationCounter), QStringLiteral("= -1 ="));
        QTRY_COMPARE(sourceView->model()->rowCount(), 3);
        QCOMPARE(destinationView->model()->rowCount(), 2);
        QStringList sourceMarks = Marked(sourceView->model());
        sourceMarks.sort();
        QCOMPARE(sourceMarks, (QStringList{"a.txt", "docs/b.txt"}));
        QCOMPARE(Marked(destinationView->model()), QStringList{"old.txt"});
        QCOMPARE(sourceView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Filename"));
        QCOMPARE(sourceView->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
        // Back at rest: run controls hidden, inputs enabled, title restored.
        QVERIFY(!d.Find<QPushButton>(control::kStop)->isVisible());
        QVERIFY(!d.Find<QProgressBar>(control::kProgressBar)->isVisible());
        QVERIFY(d.Find<QPushButton>(control::kAnalyze)->isEnabled());
        QVERIFY(d.Find<QCheckBox>(control::kAddMaster)->isEnabled());
        QVERIFY(d.Action(command::kOpenTask)->isEnabled());
        QCOMPARE(d.Window().windowTitle(), QStringLiteral("Vantro"));
    }

    void DeepPathKeepsItsFileNameInItsRow() {
        WindowDriver& d = *driver_;
        const std::string deep = "level-one/level-two/level-three/level-four/level-five/level-six/";
        trees_->WriteSource(deep + "the-name.txt", "deep");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        auto* view = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        const QStringList paths = Column(view->model(), 0);
        // indexOf gives -1 for a path that is not listed, and value() turns that into an empty
        // string, which the next check catches.
        const QString path = paths.value(static_cast<int>(paths.indexOf(Q(deep + "the-name.txt"))));
        QVERIFY(!path.isEmpty());
        // The row's text as the view cuts it to its column.
        const int width = view->columnWidth(0) - 30;
        // The path has to be wider than the column. If it fitted, elidedText would return it
        // unchanged and the check below would pass in every elide mode.
        QVERIFY(view->fontMetrics().horizontalAdvance(path) > width);
        const QString shown = view->fontMetrics().elidedText(path, view->textElideMode(), width);
        // Both ends must survive the cut. Eliding on the right would lose the file name and
        // eliding on the left would lose "level"; eliding in the middle keeps both.
        QVERIFY2(shown.endsWith(QStringLiteral("the-name.txt")) && shown.startsWith(QStringLiteral("level")),
                 qPrintable(shown));
    }

    void UntickedRowIsNotCarriedOut() {
        WindowDriver& d = *driver_;
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        auto* sourceView = d.Find<window::CatalogueView>(control::kSourceCatalogue);
        QTRY_COMPARE(sourceView->model()->rowCount(), 3);
        const int row = static_cast<int>(Column(sourceView->model(), 0).indexOf(QStringLiteral("a.txt")));
        QVERIFY(row >= 0);
        // A click on the row's check box, as the user unticks it.
        const QModelIndex index = sourceView->model()->index(row, 0);
        // visualRect answers in viewport coordinates for the current scroll position, so the
        // scroll has to come first. The click then lands 10 pixels from the cell's left edge, on
        // the check box, and not in the middle of the text.
        sourceView->scrollTo(index);
        const QRect cell = sourceView->visualRect(index);
        QTest::mouseClick(sourceView->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
        QCOMPARE(index.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        d.Click(control::kExecute);
        QVERIFY(d.WaitForIdle());
        QTRY_COMPARE(d.Status(), QStringLiteral("Synchronization done. (00:00:00)"));
        // The unticked a.txt stays absent, while the two rows left ticked are carried out:
        // docs/b.txt is copied and old.txt is deleted. Without these two, a run that did nothing
        // would pass as well.
        QVERIFY(!QFileInfo::exists(Q(trees_->Destination() + "a.txt")));
        QVERIFY(QFileInfo::exists(Q(trees_->Destination() + "docs/b.txt")));
        QVERIFY(!QFileInfo::exists(Q(trees_->Destination() + "old.txt")));
    }

private:
    // Members are destroyed in reverse order of declaration, so the driver would go before the
    // trees even without cleanup().
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::AnalyzeTest, "analyze_test")
#include "analyze_test.moc"
