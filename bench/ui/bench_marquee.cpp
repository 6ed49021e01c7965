// The processor time the idle window spends with the prize marquee running, against the wall
// time it runs (one core). Target: ratio < 0.01.
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include "BenchFolder.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

double ProcessorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (!picture.save(root.filePath("Bilder/1.BMP"), "BMP") ||
        !picture.save(root.filePath("Bilder/Gewinn.BMP"), "BMP"))
        return 2;

    MainWindow form(root.path().toStdString() + "/");
    SplashWindow splash;
    form.UseSplashWindow(splash);
    form.ShowMainWindow();
    if (!form.Marquee().Timer().isActive()) return 2;
    QTimer::singleShot(1000, &application, &QCoreApplication::quit);
    QApplication::exec();  // start-up's own work settles first

    const QString before = form.Parts().prizeMarquee->Caption();
    const int seconds = 5;
    const double processorBefore = ProcessorMilliseconds();
    const double wall = Milliseconds([&] {
        QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
        QApplication::exec();
    });
    const double processor = ProcessorMilliseconds() - processorBefore;
    if (form.Parts().prizeMarquee->Caption() == before)
        return 2;  // 50 ticks move it by 14 characters
    return Report("idle with the marquee running (processor time)", processor, "wall time", wall,
                  0.01 * wall, "< 0.01");
}
