// The time from ">" to the next 24-megapixel JPEG drawn in the preview, against djpeg
// decoding the same file to /dev/null, both with a warm page cache. Target: ratio <= 1.10.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "BenchFolder.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    // The number seeds the scene, so the two files differ in their pixels and each step has a
    // different picture to show.
    for (int number = 1; number <= 2; ++number) {
        const QString path = root.filePath(QStringLiteral("Bilder/%1.JPG").arg(number));
        if (!Scene(6000, 4000, number).save(path, "JPG", 90)) return 2;
    }
    const QString first = root.filePath("Bilder/1.JPG");
    const QString second = root.filePath("Bilder/2.JPG");

    // Waiting without a time limit keeps the whole run inside the measured span, including the
    // start of the process.
    auto djpeg = [](const QString& path) {
        QProcess process;
        process.start("djpeg", {"-outfile", "/dev/null", path});
        process.waitForFinished(-1);
    };
    // These untimed runs read both files once, so that neither side pays for the disk later.
    djpeg(first);
    djpeg(second);

    MainWindow form(root.path().toStdString() + "/");
    SplashWindow splash;
    form.UseSplashWindow(splash);
    form.ShowMainWindow();
    QCoreApplication::processEvents();

    std::vector<double> ours;
    std::vector<double> baseline;
    // Five rounds give ten figures a side, each step paired with djpeg on the file just shown;
    // Median takes the sixth smallest.
    for (int round = 0; round < 5; ++round) {
        // ">" loads 2, "<" loads 1 again: each step reads and decodes a new file.
        ours.push_back(Milliseconds([&] {
            HandleEvent([&] { form.Run(Command::Next); });
            // A repaint paints before it returns, whereas an update would only queue the drawing
            // and leave it outside the timed span.
            form.Parts().preview->repaint();
        }));
        baseline.push_back(Milliseconds([&] { djpeg(second); }));
        ours.push_back(Milliseconds([&] {
            HandleEvent([&] { form.Run(Command::Previous); });
            form.Parts().preview->repaint();
        }));
        baseline.push_back(Milliseconds([&] { djpeg(first); }));
    }
    // Each round ends back on picture 1, so any other path means the steps went astray and the
    // figures don't count.
    if (form.Session().PathOnShow() != first.toStdString()) return 2;
    const double mine = Median(ours);
    const double theirs = Median(baseline);
    // If djpeg's median is 200 ms, ours may take up to 220 ms.
    return Report("next picture (24 MP JPEG)", mine, "djpeg", theirs, 1.10 * theirs, "<= 1.10");
}
