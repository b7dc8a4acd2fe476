#include <QApplication>

#include <cstdio>

#include "fs/tree_access.h"
#include "ui/command_line.h"
#include "window/main_window.h"

int main(int argc, char** argv) {
    // Deep trees hold one open folder per level.
    vantro::fs::RaiseOpenFileLimit();
    // Before the application object: printing the help or the version needs no screen.
    const vantro::ui::StartupCommand command = vantro::ui::ParseCommandLine(argc, argv);
    if (command.PrintRequest != vantro::ui::StartupCommand::Print::None) {
        const std::string text = command.PrintRequest == vantro::ui::StartupCommand::Print::Help
                                     ? vantro::ui::CommandLineHelpText()
                                     : vantro::ui::CommandLineVersionText();
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantro"));
    vantro::window::WindowStart start;
    start.Location.FirstArgument = argc > 0 ? argv[0] : "";
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    start.Arguments = arguments;
    // Started without a screen (QT_QPA_PLATFORM=offscreen, as from cron), nobody answers a box.
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        start.Presence = vantro::window::ScreenPresence::Nobody;
    vantro::window::MainWindow window(std::move(start));
    window.show();
    window.Start();
    const int status = QApplication::exec();
    return status != 0 ? status : window.ExitStatus();
}
