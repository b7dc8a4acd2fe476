// The window under a dark desktop palette (Fusion with a dark colour scheme): every label, check box
// and caption keeps its text readable on the background it is drawn on, at rest and during a run
// (when the options are disabled).
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

#include "window/dark_palette.h"
#include "window/sparse_files.h"
#include "window/window_driver.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

namespace {

// The WCAG relative luminance, from 0 for black to 1 for white: the lambda turns each 8-bit sRGB
// channel into linear light before the weights, which add up to 1, are applied. Alpha plays no
// part.
double Luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The order of the arguments makes no difference, as the lighter colour always goes on top. Equal
// colours give 1; black and white give (1 + 0.05) / (0 + 0.05) = 21. The 0.05 also keeps black
// from dividing by zero.
double Contrast(QRgb one, QRgb other) {
    const double a = Luminance(one);
    const double b = Luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The contrast between a text's background (the commonest colour of its area) and its text (the
// pixel that differs most from it: the middle of a stroke, past the edges' blending).
double TextContrast(const QImage& image, const QRect& area) {
    // Alpha is forced to opaque so that equal colours share one count. The area is clipped first,
    // because pixel() must not be asked for a point outside the image.
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Starts at the contrast of a colour with itself, so an area of one colour, or one wholly
    // outside the image, gives 1.0 and fails the caller's limit instead of being passed over.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, Contrast(it.key(), background));
    return best;
}

// Where a control draws its text, in the window's coordinates.
QRect TextArea(QWidget* widget, QWidget* window) {
    QRect local = widget->contentsRect();
    // For a check box the style is asked for the part beside the indicator. With the whole widget
    // measured, a bright frame or tick could count as the text and hide an unreadable caption.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        local = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    return QRect(widget->mapTo(window, local.topLeft()), local.size());
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The style is kept by name, because setStyle() deletes the style object it replaces;
        // cleanupTestCase() creates it again. Style and palette belong to the whole application,
        // so both have to be put back.
        style_ = QApplication::style()->name();
        palette_ = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
    }
    void cleanupTestCase() {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }
    // Runs before each data row, so the window is created after initTestCase() has set the dark
    // palette. cleanup() releases in the reverse order: the driver goes before the trees whose
    // paths were typed into it.
    void init() {
        trees_ = std::make_unique<TwoTrees>();
        driver_ = std::make_unique<WindowDriver>();
        driver_->Start();
    }
    void cleanup() {
        driver_.reset();
        trees_.reset();
    }

    void EveryTextIsReadableUnderADarkPalette_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("at rest") << false;
        QTest::newRow("during a run") << true;
    }
    void EveryTextIsReadableUnderADarkPalette() {
        QFETCH(bool, running);
        WindowDriver& d = *driver_;
        trees_->Folder.MakeFolder("source");
        trees_->Folder.MakeFolder("destination");
        trees_->WriteSource("a.txt", "a");
        // More files and the content option give the run enough work to be still going when the
        // window is grabbed. The option is set before the click, as options are disabled during a
        // run.
        if (running) {
            WriteSparseFiles(trees_->Source(), 200);
            WriteSparseFiles(trees_->Destination(), 200);
            d.Find<QCheckBox>(control::kCheckContent)->setChecked(true);
        }
        d.TypeFolder(control::kSourceFolder, Q(trees_->Source()));
        d.TypeFolder(control::kDestinationFolder, Q(trees_->Destination()));
        d.Click(control::kAnalyze);
        if (running) {
            QTRY_VERIFY(d.Window().Running());
            // Labels without text are skipped below, so the status line must have its text before
            // the grab or it would go unmeasured.
            QTRY_VERIFY(!d.TextOf(control::kStatusLine).isEmpty());
        } else {
            QVERIFY(d.WaitForIdle());
            QTRY_VERIFY(!d.TextOf(control::kStatusLine).isEmpty());
        }
        QWidget& window = d.Window();
        const QImage image = window.grab().toImage();
        // The grabbed image is in device pixels, the widgets' areas in logical ones. At a scale of
        // 1.5 a left edge of 11 becomes 17 (16.5 rounded) and a width of 100 becomes 150.
        const qreal scale = image.devicePixelRatio();
        // Counts the texts measured, so that a loop that finds nothing can't pass.
        int checked = 0;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
            if (auto* box = qobject_cast<QCheckBox*>(widget)) text = box->text();
            if (text.trimmed().isEmpty() || !widget->isVisible()) continue;
            const QRect area = TextArea(widget, &window);
            const QRect pixels(QPoint(qRound(area.left() * scale), qRound(area.top() * scale)),
                               QSize(qRound(area.width() * scale), qRound(area.height() * scale)));
            const double contrast = TextContrast(image, pixels);
            // 4.5:1 is the WCAG AA minimum for text of normal size. The message names the widget,
            // its text and the contrast found.
            QVERIFY2(
                contrast >= 4.5,
                qPrintable(QStringLiteral("%1 \"%2\": %3:1").arg(widget->objectName(), text).arg(contrast, 0, 'f', 2)));
            ++checked;
        }
        // The captions, counters, options, end-action caption and status line, at least.
        QVERIFY2(checked >= 12, qPrintable(QString::number(checked)));
        // The run is stopped and waited for, so that cleanup() doesn't take the window and the
        // folders away in the middle of it.
        if (running) {
            d.Click(control::kStop);
            QVERIFY(d.WaitForIdle(5000));
        }
    }

private:
    QString style_;
    QPalette palette_;
    std::unique_ptr<TwoTrees> trees_;
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::ContrastTest, "contrast_test")
#include "contrast_test.moc"
