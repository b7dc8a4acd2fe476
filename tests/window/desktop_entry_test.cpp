// What the window tells the desktop: the desktop entry it belongs to, a sharp About picture at every
// scale, and a notification when a long run ends unseen.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "window/dialogs/about_dialog.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// A picture of one colour, so that which file was used shows in its pixels.
bool WritePicture(const QString& path, QSize size, QColor colour) {
    // PNG is lossless, so the colour filled in here is exactly the one a test reads back. The
    // result is false when the file can't be written.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

}  // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT

private slots:
    void TheWindowNamesItsDesktopEntry() {
        WindowDriver d;
        d.Start();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(VANTRO_APP_ID));
        // The entry ties an X11 window by its class, the application name.
        QFile entry(QStringLiteral(VANTRO_SOURCE_DIR "/packaging/vantro.desktop.in"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Whole lines are compared, so a longer class name that merely begins with Vantro doesn't
        // match.
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
        QVERIFY(lines.contains(QStringLiteral("StartupWMClass=Vantro")));
    }

    void TheAboutPictureHasTheScreensPixels_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("withDouble");
        QTest::addColumn<QColor>("colour");
        // Red stands for the plain file and blue for the @2x file. At ratio 1 the plain one is
        // expected although the double exists; at 2 without a double, the plain one has to serve.
        QTest::newRow("1, plain") << 1.0 << true << QColor(Qt::red);
        QTest::newRow("2, plain only") << 2.0 << false << QColor(Qt::red);
        QTest::newRow("2, with @2x") << 2.0 << true << QColor(Qt::blue);
        // Between the two sizes the larger picture is to be scaled down, not the plain one
        // enlarged.
        QTest::newRow("1.5, with @2x") << 1.5 << true << QColor(Qt::blue);
    }
    void TheAboutPictureHasTheScreensPixels() {
        QFETCH(double, ratio);
        QFETCH(bool, withDouble);
        QFETCH(QColor, colour);
        TempFolder folder;
        const QString path = Q(folder / "Vantro_About.png");
        QVERIFY(WritePicture(path, QSize(160, 92), Qt::red));
        if (withDouble) QVERIFY(WritePicture(Q(folder / "Vantro_About@2x.png"), QSize(320, 184), Qt::blue));
        const QSize shown(160, 92);
        const QPixmap picture = window::AboutPicture(path, shown, ratio);
        // Three views of one size: at ratio 1.5 the picture shown at 160 x 92 must hold 240 x 138
        // device pixels, and dividing those by the ratio must give 160 x 92 again.
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), (QSizeF(shown) * ratio).toSize());
        QCOMPARE(picture.deviceIndependentSize().toSize(), shown);
        QCOMPARE(picture.toImage().pixelColor(10, 10), colour);
        // A missing file gives a null pixmap rather than an empty picture of the asked size.
        QVERIFY(window::AboutPicture(Q(folder / "none.png"), shown, ratio).isNull());
    }

    void ALongRunThatEndsUnseenGivesANotice_data() {
        QTest::addColumn<int>("longRun");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("notice");
        // A limit of 0 makes even this one-file run a long one; 600'000 milliseconds, ten minutes,
        // is far more than it takes. So the length and the focus can each be tested without a slow
        // run.
        QTest::newRow("long, in the background") << 0 << false << true;
        QTest::newRow("long, watched") << 0 << true << false;
        QTest::newRow("short") << 600'000 << false << false;
    }
    void ALongRunThatEndsUnseenGivesANotice() {
        QFETCH(int, longRun);
        QFETCH(bool, active);
        QFETCH(bool, notice);
        TwoTrees trees;
        trees.WriteSource("a.txt", "a");
        trees.Folder.MakeFolder("destination");
        WindowDriver d;
        d.LongRunMilliseconds = longRun;
        d.Start();
        d.TypeFolder(control::kSourceFolder, Q(trees.Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees.Destination()));
        // Another program's window has the focus, or this one.
        QWidget other;
        if (active) {
            QVERIFY(d.Activate());
        } else {
            // Activation goes through the window system and takes effect later, so the loss of
            // focus is waited for before the run starts. The other window lives until the end of
            // the test and so stays open during the run.
            other.show();
            other.activateWindow();
            QTRY_VERIFY(!d.Window().isActiveWindow());
        }
        d.Click(control::kAnalyze);
        QVERIFY(d.WaitForIdle());
        // Waits until the window shows that the run is over before notices are looked at. In the
        // rows that expect none, looking too early would pass without proving anything.
        QTRY_VERIFY(!d.Find<QWidget>(control::kStop)->isVisible());
        if (!notice) {
            QCOMPARE(d.Notifications, QStringList());
            return;
        }
        // Exactly one notice may come. Just its beginning is compared, which leaves what follows
        // the bracket open.
        QCOMPARE(d.Notifications.size(), 1);
        QVERIFY2(d.Notifications.front().startsWith(QStringLiteral("Vantro|Analyze done. (")),
                 qPrintable(d.Notifications.front()));
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::DesktopEntryTest, "desktop_entry_test")
#include "desktop_entry_test.moc"
