/*
 * Creates the Qt application, passes the window the program path and the arguments without the
 * program name, shows it, and calls Start before the event loop begins.
 */
#include <QApplication>

#include "ui/window/main_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantro"));
    vantro::window::WindowStart start;
    start.Location.FirstArgument = argc > 0 ? argv[0] : "";
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    start.Arguments = arguments;
    vantro::window::MainWindow window(std::move(start));
    window.show();
    window.Start();
    return QApplication::exec();
}
