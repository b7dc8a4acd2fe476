// A run that met problems says so: the status line counts the error log's entries, and a failed
// run's end message counts them too and offers to open the error log.
#include <QCheckBox>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "window/dialog_test_support.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

class ProblemsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        trees_->WriteSource("a.txt", "alpha");
        trees_->Folder.MakeFolder("destination");
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
        driver_->TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        driver_->TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
    }
    void cleanup() {
        driver_.reset();
        trees_.reset();
    }

    void AnAnalyzeWithoutProblemsSaysOnlyDone() {
        WindowDriver& d = *driver_;
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QTRY_COMPARE(d.Status(), QStringLiteral("Analyze done. (00:00:00)"));
    }

    // A pipe in the source is never mirrored and goes to the error log: "done" says so.
    void AnAnalyzeThatMetAProblemCountsIt() {
        WindowDriver& d = *driver_;
        QCOMPARE(::mkfifo((trees_->Source() + "pipe").c_str(), 0600), 0);
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QTRY_COMPARE(d.TextOf(control::kStatusLine).startsWith(QStringLiteral("Analyze done.")), true);
        QVERIFY2(d.TextOf(control::kStatusLine).endsWith(QStringLiteral(" - 1 problem(s), see the error log (Ctrl+E)")),
                 qPrintable(d.TextOf(control::kStatusLine)));
        // The next run counts its own.
        QCOMPARE(::unlink((trees_->Source() + "pipe").c_str()), 0);
        trees_->MatchTime("");
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QTRY_COMPARE(d.Status(), QStringLiteral("Analyze done. (00:00:00)"));
    }

    // A copy that fails (its source went after the Analyze): the end message counts the error log's
    // entries and its button opens the log.
    void AFailedRunsMessageOffersTheErrorLog() {
        WindowDriver& d = *driver_;
        QVERIFY(RestartWithTheReport());
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        {
            // With the report on, the Analyze ends with its summary.
            DialogWatcher summary(QStringLiteral("131"), [](QDialog& dialog) { dialog.accept(); });
            d.Click(control::kAnalyze);
            QVERIFY(d.WaitForIdle());
            QVERIFY(summary.Handled());
        }
        QCOMPARE(::unlink((trees_->Source() + "a.txt").c_str()), 0);
        d.BoxAnswers.push_back(QStringLiteral("OpenErrorLog"));
        d.Click(control::kExecute);
        QVERIFY2(d.WaitForIdle(), qPrintable(d.TextOf(control::kStatusLine)));
        QTRY_COMPARE_WITH_TIMEOUT(d.BoxTexts.size(), 1, 2000);
        QVERIFY2(
            d.BoxTexts.front().startsWith(QStringLiteral("Synchronisierung failed!! Not copied: 1, not deleted: 0")),
            qPrintable(d.BoxTexts.front()));
        QVERIFY2(d.BoxTexts.front().endsWith(QStringLiteral("\n\n1 problem(s) were written to the error log.")),
                 qPrintable(d.BoxTexts.front()));
        QCOMPARE(d.OpenedPaths.size(), 1);
        QVERIFY2(d.OpenedPaths.front().endsWith(QStringLiteral("/VantroErrorLog.txt")),
                 qPrintable(d.OpenedPaths.front()));
        QVERIFY2(d.TextOf(control::kStatusLine).endsWith(QStringLiteral(" - 1 problem(s), see the error log (Ctrl+E)")),
                 qPrintable(d.TextOf(control::kStatusLine)));
    }

    // With the report on, an Analyze that finds nothing to do says "identical": not without the
    // entries it could not compare.
    void IdenticalSaysWhatCouldNotBeCompared() {
        WindowDriver& d = *driver_;
        QVERIFY(RestartWithTheReport());
        trees_->WriteDestination("a.txt", "alpha");
        QCOMPARE(::mkfifo((trees_->Source() + "pipe").c_str(), 0600), 0);
        d.BoxAnswers.push_back(QStringLiteral("OK"));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QCOMPARE(d.BoxTexts, QStringList{"The folder contents are identical (concerning the settings!)\n\n"
                                         "1 problem(s) were written to the error log."});
        QCOMPARE(d.OpenedPaths, QStringList{});
    }

private:
    // "Show report when done" is kept in the settings: on, and the window started again.
    bool RestartWithTheReport() {
        WindowDriver& d = *driver_;
        if (!d.Close()) return false;
        std::string settings = ReadWholeFile(d.SettingsPath());
        const std::string off = "<ShowReport>0</ShowReport>";
        if (settings.find(off) == std::string::npos) return false;
        settings.replace(settings.find(off), off.size(), "<ShowReport>1</ShowReport>");
        QFile file(Q(d.SettingsPath()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (file.write(settings.data(), static_cast<qint64>(settings.size())) <= 0) return false;
        file.close();
        d.Start();
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        return true;
    }

    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::ProblemsTest, "problems_test")
#include "problems_test.moc"
