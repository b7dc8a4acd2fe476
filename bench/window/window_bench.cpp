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

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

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

// The resident memory of this process now, in MiB (0 when it cannot be read).
double ResidentMiB() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &pages, &resident);
    std::fclose(file);
    if (read != 2) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE DESTINATION [RUNS]\n", argv[0]);
        return 2;
    }
    // More than one run: the same Analyze again in the same window, and the memory after the first
    // and after the last.
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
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
    int done = 0;
    double firstMiB = 0;
    const auto startRun = [&] {
        clock.start();
        Find<QPushButton>(window, control::kAnalyze)->click();
        if (!window.Running()) {
            std::fprintf(stderr, "the Analyze did not start\n");
            status = 1;
            QApplication::quit();
        }
    };
    QTimer::singleShot(0, startRun);
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!clock.isValid() || window.Running()) return;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        clock.invalidate();
        ++done;
        if (done == 1) {
            std::printf("analyze_s=%.4f status=\"%s\" source=\"%s\"\n", seconds,
                        Find<QLabel>(window, control::kStatusLine)->text().toUtf8().constData(),
                        Find<QLabel>(window, control::kSourceCaption)->text().toUtf8().constData());
        }
        // The memory a moment after the end, once the window has handed back what the run freed.
        QTimer::singleShot(runs > 1 ? 500 : 0, [&] {
            if (done == 1) firstMiB = ResidentMiB();
            if (done < runs) {
                startRun();
                return;
            }
            if (runs > 1) {
                const double lastMiB = ResidentMiB();
                std::printf("resident_mib_after_1=%.1f resident_mib_after_%d=%.1f ratio=%.3f (goal <= 1.1)\n", firstMiB,
                            runs, lastMiB, firstMiB > 0 ? lastMiB / firstMiB : 0.0);
            }
            std::fflush(stdout);
            watcher.stop();
            window.close();
        });
    });
    watcher.start();
    const int result = QApplication::exec();
    return status != 0 ? status : result;
}
