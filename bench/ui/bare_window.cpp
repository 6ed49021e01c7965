// The floor for start-up: a bare toolkit window of the main window's size, nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(640, 480);
    window.show();
    return QApplication::exec();
}
