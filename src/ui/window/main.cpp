#include <QApplication>
#include <QMainWindow>

// A placeholder window until the main window is built.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Vantro");
    window.setMinimumSize(640, 460);
    window.show();
    return QApplication::exec();
}
