// Analyze inside the main window, as a person starts it: the folder fields filled, the Analyze button
// clicked, and the window left to show the run until it has shown its end. Prints one line of figures
// for run.sh. Runs on whatever platform Qt is given (run.sh uses offscreen).
//   bench_window SOURCE DESTINATION
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "ui/resource_numbers.h"
#include "window/main_window.h"
#include "window/qt_text.h"

namespace {

namespace control = vantro::ui::control;
using vantro::window::IdName;

template <typename Widget>
Widget* Find(const QWidget& window, int id) {
    return window.findChild<Widget*>(IdName(id));
}

// The options of `vantro-cli analyze --date any`: add, size, date (any), remove.
void ChooseOptions(const QWidget& window) {
    for (const int id : {control::kAddMaster, control::kCheckSize, control::kCheckDate, control::kRemoveSlave})
        Find<QCheckBox>(window, id)->setChecked(true);
    for (const int id : {control::kCheckContent, control::kEmptyFolders, control::kAskOperation})
        Find<QCheckBox>(window, id)->setChecked(false);
    Find<QComboBox>(window, control::kDateMode)->setCurrentIndex(0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE DESTINATION\n", argv[0]);
        return 2;
    }
    vantro::window::WindowStart start;
    start.Location.FirstArgument = argv[0];
    start.Presence = vantro::window::ScreenPresence::Nobody;
    vantro::window::MainWindow window(std::move(start));
    window.resize(1000, 700);
    window.show();
    window.Start();
    ChooseOptions(window);
    Find<QComboBox>(window, control::kSourceFolder)->setEditText(QString::fromLocal8Bit(argv[1]));
    Find<QComboBox>(window, control::kDestinationFolder)->setEditText(QString::fromLocal8Bit(argv[2]));

    QElapsedTimer clock;
    int status = 0;
    QTimer::singleShot(0, [&] {
        clock.start();
        Find<QPushButton>(window, control::kAnalyze)->click();
        if (!window.Running()) {
            std::fprintf(stderr, "the Analyze did not start\n");
            status = 1;
            QApplication::quit();
        }
    });
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!clock.isValid() || window.Running()) return;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("analyze_s=%.4f status=\"%s\" source=\"%s\"\n", seconds,
                    Find<QLabel>(window, control::kStatusLine)->text().toUtf8().constData(),
                    Find<QLabel>(window, control::kSourceCaption)->text().toUtf8().constData());
        watcher.stop();
        window.close();
    });
    watcher.start();
    const int result = QApplication::exec();
    return status != 0 ? status : result;
}
