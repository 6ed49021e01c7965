// The floor for start-up: a bare toolkit window of the main window's size, nothing in it; with
// "--text", one line of text in it, which costs the toolkit its font set-up.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(640, 480);
    if (QApplication::arguments().contains(QStringLiteral("--text")))
        (new QLabel(QStringLiteral("Bild 1"), &window))->move(8, 8);
    window.show();
    return QApplication::exec();
}
