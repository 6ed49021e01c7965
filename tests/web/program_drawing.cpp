// program_drawing FOLDER N OUT.png: the program's own window, as it shows picture N of the
// content folder FOLDER, written as a 640 × 480 picture; the messages it shows on the way
// are printed as "<caption>\t<text>" lines. The web page's tests hold the page against it.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/AnsweringDialogs.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: program_drawing FOLDER N OUT.png\n", stderr);
        return 2;
    }
    pixaro::test::AnsweringDialogs dialogs;
    pixaro::SetDialogs(&dialogs);
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    pixaro::MainWindow window(folder);
    window.ShowMainWindow();
    const int number = std::atoi(argv[2]);
    if (number != 1) {
        pixaro::HandleEvent(
            [&] { window.Session().ShowNumber(static_cast<std::uint16_t>(number)); });
    }
    for (const auto& box : dialogs.Boxes)
        std::printf("%s\t%s\n", qPrintable(box.Caption), qPrintable(box.Text));
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[3]), "PNG");
    pixaro::SetDialogs(nullptr);
    return saved ? 0 : 1;
}
