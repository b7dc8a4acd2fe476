// What the window shows while a run goes: a bar that starts empty and counts the bytes of the copies,
// captions that count the rows as they are, and how far the run is in the title.
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <utility>
#include <vector>

#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// The bar as it is the moment it comes up for a run.
class BarAtShow final : public QObject {
public:
    explicit BarAtShow(QProgressBar& bar) : bar_(bar) { bar.installEventFilter(this); }
    std::vector<std::pair<int, int>> Shown;  // value, maximum

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &bar_ && event->type() == QEvent::Show) Shown.emplace_back(bar_.value(), bar_.maximum());
        return false;
    }

private:
    QProgressBar& bar_;
};

}  // namespace

class RunProgressTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
    }
    void cleanup() {
        driver_.reset();
        trees_.reset();
    }

    void OneLargeFileStartsAtAnEmptyBarAndTheTitleSaysHowFar() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("big.bin", std::string(std::size_t{6} << 20, 'b'));
        trees_->WriteDestination("keep.txt", "k");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        auto* bar = d.Find<QProgressBar>(control::kProgressBar);
        int value = -1;
        int maximum = -1;
        QString title;
        d.InspectBox = [&](QMessageBox& box) {
            if (!box.text().contains(QStringLiteral("big.bin")) || value >= 0) return;
            value = bar->value();
            maximum = bar->maximum();
            title = d.Window().windowTitle();
            d.BoxAnswers.push_back(QStringLiteral("Cancel"));
        };
        d.Click(control::kSynchronize);
        QVERIFY(d.WaitForIdle());
        // The question for the one file comes before any of its bytes are copied.
        QVERIFY2(maximum > 0 && value == 0, qPrintable(QStringLiteral("%1/%2").arg(value).arg(maximum)));
        QVERIFY2(title.contains(QRegularExpression(QStringLiteral("^0% .*Synchronize$"))), qPrintable(title));
        QCOMPARE(d.Window().windowTitle(), QStringLiteral("Vantro"));
    }

    void EveryRunStartsWithoutTheLastRunsFullBar() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("a.txt", "a");
        trees_->WriteDestination("a.txt", "a");
        // Large files of zeros that take no disk space: their content test keeps the run busy.
        for (int index = 0; index < 40; ++index) {
            for (const std::string& folder : {trees_->Source(), trees_->Destination()}) {
                QFile file(Q(folder + "big" + std::to_string(index) + ".bin"));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64{64} << 20));
            }
        }
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        auto* bar = d.Find<QProgressBar>(control::kProgressBar);
        // What an earlier run left in the bar: full.
        bar->setRange(0, 10);
        bar->setValue(10);
        BarAtShow shows(*bar);
        d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        d.Click(control::kAnalyze);
        QTRY_VERIFY(bar->isVisible());
        d.Click(control::kStop);
        QVERIFY(d.WaitForIdle());
        QCOMPARE(shows.Shown.size(), std::size_t{1});
        const auto [value, maximum] = shows.Shown.front();
        QVERIFY2(maximum == 0 || value < maximum, qPrintable(QStringLiteral("%1/%2").arg(value).arg(maximum)));
    }

    void CaptionsCountTheRowsDuringARun() {
        WindowDriver& d = *driver_;
        trees_->WriteSource("a.txt", "alpha");
        trees_->WriteSource("b.txt", "bravo");
        trees_->WriteDestination("old.txt", "old");
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        bool looked = false;
        bool counted = false;
        d.BoxAnswers = {QStringLiteral("Yes"), QStringLiteral("YesToAll")};
        d.InspectBox = [&](QMessageBox& box) {
            if (looked || !box.text().startsWith(QStringLiteral("Sure to copy")) || d.BoxTexts.size() < 2) return;
            looked = true;
            // The first copy is in the destination list; its caption follows while the box waits.
            d.AnswerBoxes = false;
            counted = QTest::qWaitFor([&] {
                return d.TextOf(control::kDestinationCaption) == QStringLiteral("Destination folder: 2 item(s)");
            });
            d.AnswerBoxes = true;
        };
        d.Click(control::kSynchronize);
        QVERIFY(d.WaitForIdle());
        QVERIFY(looked);
        QVERIFY2(counted, qPrintable(d.TextOf(control::kDestinationCaption)));
        QCOMPARE(d.TextOf(control::kDestinationCaption), QStringLiteral("Destination folder: 2 item(s)"));
    }

private:
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::RunProgressTest, "run_progress_test")
#include "run_progress_test.moc"
