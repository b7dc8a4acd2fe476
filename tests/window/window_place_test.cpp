// A window place restored from the settings lands on the screens present: moved onto them, shrunk
// to their free area where it is larger, never below the window's minimum size.
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

bool StoreWindowPlace(const WindowDriver& d, const QString& place) {
    QFile file(Q(d.SettingsPath()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QString settings = QString::fromUtf8(file.readAll());
    file.close();
    static const QRegularExpression stored(QStringLiteral("<WinPos>[^<]*</WinPos>"));
    // Without this check a missing element would leave the text unchanged and the test would go on
    // with the old place.
    if (!settings.contains(stored)) return false;
    settings.replace(stored, QStringLiteral("<WinPos>%1</WinPos>").arg(place));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(settings.toUtf8()) > 0;
}

}  // namespace

// Each row gets a fresh driver, and so a home of its own. The window is started once to write its
// settings, the stored place is edited while it is closed, and a second start has to restore it.
class WindowPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void RestoredPlaceFitsTheScreen_data() {
        QTest::addColumn<QString>("place");  // left;top;right;bottom, <W>/<H> the minimum size
        QTest::addColumn<bool>("keptAsStored");
        QTest::newRow("inside") << "10;20;<W+10>;<H+20>" << true;
        QTest::newRow("on a monitor that is gone") << "5000;4000;<W+5000>;<H+4000>" << false;
        QTest::newRow("from a larger screen") << "0;0;4000;3000" << false;
        QTest::newRow("partly below the bottom") << "0;300;<W>;<H+300>" << false;
    }
    void RestoredPlaceFitsTheScreen() {
        QFETCH(QString, place);
        QFETCH(bool, keptAsStored);
        WindowDriver d;
        d.Start();
        // Copied now, because Close destroys the window; that same Close must leave a WinPos
        // element in the settings for StoreWindowPlace to replace.
        const QSize minimum = d.Window().minimumSize();
        QVERIFY(d.Close());
        const auto resolve = [&](QString text) {
            static const QRegularExpression sum(QStringLiteral("<([WH])(\\+(\\d+))?>"));
            QRegularExpressionMatch match;
            // Replaces one placeholder per pass until none is left. With a minimum width of 400,
            // "<W+5000>" becomes 5400; "<W>" has no third capture, which converts to 0, and
            // becomes 400.
            while ((match = sum.match(text)).hasMatch()) {
                const int base = match.captured(1) == QStringLiteral("W") ? minimum.width() : minimum.height();
                text.replace(match.capturedStart(), match.capturedLength(),
                             QString::number(base + match.captured(3).toInt()));
            }
            return text;
        };
        const QString stored = resolve(place);
        QVERIFY(StoreWindowPlace(d, stored));
        d.Start();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = d.Window().frameGeometry();
        const QStringList numbers = stored.split(u';');
        // QRect counts its bottom right point as inside, hence the -1: left 10 and right 410 give
        // a width of 400.
        const QRect wanted(QPoint(numbers[0].toInt(), numbers[1].toInt()),
                           QPoint(numbers[2].toInt() - 1, numbers[3].toInt() - 1));
        QVERIFY2(d.Window().width() >= minimum.width() && d.Window().height() >= minimum.height(), qPrintable(stored));
        // A screen smaller than the minimum size cannot hold the window, so containment is asked
        // only where it is possible.
        if (minimum.width() <= available.width() && minimum.height() <= available.height()) {
            QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1 -> %2,%3 %4x%5")
                                                               .arg(stored)
                                                               .arg(frame.x())
                                                               .arg(frame.y())
                                                               .arg(frame.width())
                                                               .arg(frame.height())));
        }
        // The stored place is compared with geometry(), which leaves out the window frame, whereas
        // the screen check above uses the frame.
        if (keptAsStored) QCOMPARE(d.Window().geometry(), wanted);
        // The place comes back to the settings as the window now has it.
        QVERIFY(d.Close());
        const std::string settings = ReadWholeFile(d.SettingsPath());
        // For a row that had to be moved or shrunk, the old text must be gone from the settings; a
        // row kept as stored passes either way.
        QVERIFY(settings.find("<WinPos>" + ToUtf8(stored) + "</WinPos>") == std::string::npos || keptAsStored);
    }
};

}  // namespace vantro::testing

// Registers the class during static initialisation, before main looks through the registry; the
// name is what the first program argument must match.
VANTRO_WINDOW_TEST(vantro::testing::WindowPlaceTest, "window_place_test")
#include "window_place_test.moc"
