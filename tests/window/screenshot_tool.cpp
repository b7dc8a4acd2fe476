// Not a test: draws the window after an Analyze of a small job into the PNG file named by
// VANTRO_SCREENSHOT, for the documentation, and the same under a dark desktop palette (Fusion) into
// the one named by VANTRO_SCREENSHOT_DARK. Run it on a real (virtual) screen:
//   VANTRO_SCREENSHOT=docs/screenshot.png VANTRO_SCREENSHOT_DARK=docs/screenshot-dark.png
//       xvfb-run -a -s "-screen 0 1280x900x24" build/tests/vantro_window_tests screenshot
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QStyleFactory>
#include <QTest>

#include "window/catalogue_view.h"
#include "window/dark_palette.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

void Touch(const std::string& path, int daysAgo) {
    QFile file(Q(path));
    if (file.open(QIODevice::ReadWrite))
        static_cast<void>(
            file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime));
}

}  // namespace

class ScreenshotTool : public QObject {
    Q_OBJECT

private slots:
    void DrawTheWindowAfterAnAnalyze() {
        const QByteArray target = qgetenv("VANTRO_SCREENSHOT");
        if (target.isEmpty()) QSKIP("VANTRO_SCREENSHOT names no file");
        Draw(target);
        if (QTest::currentTestFailed()) return;
        const QByteArray dark = qgetenv("VANTRO_SCREENSHOT_DARK");
        if (dark.isEmpty()) return;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
        Draw(dark);
    }

private:
    static void Draw(const QByteArray& target) {
        TwoTrees trees;
        const struct {
            const char* Path;
            int Size;
            int DaysAgo;
            bool InDestination;
        } files[] = {
            {"Documents/taxes-2025.pdf", 48213, 3, true},    {"Documents/letter.odt", 12877, 1, false},
            {"Documents/notes.txt", 912, 0, true},           {"Photos/2026/beach.jpg", 3481920, 40, true},
            {"Photos/2026/harbour.jpg", 2918304, 38, false}, {"Photos/2026/sunset.jpg", 3120022, 37, false},
            {"Music/playlist.m3u", 1203, 90, true},          {"Projects/vantro/README.md", 5120, 2, true},
            {"Projects/vantro/build.sh", 344, 2, false},     {"Projects/budget.ods", 20481, 5, true},
        };
        for (const auto& file : files) {
            const std::string content(static_cast<std::size_t>(file.Size), 'v');
            Touch(trees.WriteSource(file.Path, content), file.DaysAgo);
            // Files in both trees differ in size where the source was edited since.
            if (file.InDestination)
                Touch(trees.WriteDestination(file.Path, file.DaysAgo < 4 ? content + "old" : content), file.DaysAgo);
        }
        Touch(trees.WriteDestination("Photos/2025/old-draft.jpg", std::string(88000, 'o')), 200);
        Touch(trees.WriteDestination("Temp/cache.bin", std::string(4096, 'c')), 12);

        WindowDriver d;
        d.Start();
        d.Window().resize(1100, 720);
        d.Action(command::kFolderLists)->trigger();  // the single pair is the common case
        d.Find<QCheckBox>(control::kAskOperation)->setChecked(false);
        d.TypeFolder(control::kSourceFolder, Q(trees.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        QTest::qWait(300);
        QVERIFY(d.Window().grab().save(QString::fromLocal8Bit(target), "PNG"));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::ScreenshotTool, "screenshot")
#include "screenshot_tool.moc"
