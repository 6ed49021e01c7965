// Start-up to the main window on screen with 65,535 numbered pictures, against one plain
// listing of "Bilder". Target: start-up <= 2 x listing + 100 ms.
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QWindow>
#include <memory>

#include "BenchFolder.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

std::size_t PlainListing(const QByteArray& folder) {
    std::size_t entries = 0;
    DIR* dir = opendir(folder.constData());
    if (!dir) return 0;
    while (readdir(dir)) ++entries;
    closedir(dir);
    return entries;
}

// A change to the folder, so that no listing kept from an earlier round is reused. The
// catalogue trusts a kept listing only for a folder that has not changed for two seconds; a
// real content folder has long been still when the program starts, so the pause makes it so.
void Disturb(const QString& pictures) {
    QFile marker(pictures + "/marker");
    marker.open(QIODevice::WriteOnly);
    marker.remove();
    QThread::msleep(2100);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    QTemporaryDir root;
    const QString pictures = root.filePath("Bilder");
    QDir(root.path()).mkpath("Bilder");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Hard links keep the folder small; a file system allows only so many links per file.
    const QByteArray sources[] = {(pictures + "/1.BMP").toLocal8Bit(),
                                  (pictures + "/2.BMP").toLocal8Bit()};
    for (const QByteArray& source : sources)
        if (!picture.save(QString::fromLocal8Bit(source), "BMP")) return 2;
    for (int number = 3; number <= 65535; ++number) {
        const QByteArray name = QStringLiteral("%1/%2.BMP").arg(pictures).arg(number).toLocal8Bit();
        if (link(sources[number % 2].constData(), name.constData()) != 0) return 2;
    }

    std::size_t sink = 0;
    std::vector<double> starts;
    std::vector<double> listings;
    std::vector<double> counts;
    for (int round = 0; round < 5; ++round) {
        Disturb(pictures);
        listings.push_back(Milliseconds([&] { sink += PlainListing(pictures.toLocal8Bit()); }));
        Disturb(pictures);
        counts.push_back(
            Milliseconds([&] { sink += CountPictures(root.path().toStdString() + "/"); }));
        Disturb(pictures);
        std::unique_ptr<MainWindow> form;
        std::unique_ptr<SplashWindow> splash;
        starts.push_back(Milliseconds([&] {
            form = std::make_unique<MainWindow>(root.path().toStdString() + "/");
            splash = std::make_unique<SplashWindow>();
            form->UseSplashWindow(*splash);
            form->ShowMainWindow();
            while (!form->windowHandle() || !form->windowHandle()->isExposed())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }));
        sink += static_cast<std::size_t>(form->Parts().pictureList->Items.rowCount());
    }
    if (sink != 5 * (65535 + 2) + 10 * 65535) {
        std::printf("unexpected catalogue: %zu\n", sink);
        return 2;
    }
    // Where the time goes: the catalogue's counting alone, for the reader of the figures.
    std::printf("of which counting the catalogue: %.1f ms\n", Median(counts));
    const double startup = Median(starts);
    const double listing = Median(listings);
    return Report("start-up, 65,535 pictures", startup, "listing", listing, 2 * listing + 100,
                  "<= 2 x listing + 100 ms");
}
