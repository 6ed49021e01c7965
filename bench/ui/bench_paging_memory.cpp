// Resident memory while paging 60 steps through 24-megapixel JPEGs, with the pictures around the
// one on show drawn ahead (a pause of 0.8 s after each step) against the same steps with nothing
// drawn ahead (each step straight after the last, the event loop never idle). Targets: the peak
// with drawing ahead <= 1.1 x the peak without; flat: the resident size after the last step
// within 5 % of that after the tenth.
#include <QApplication>
#include <cstdio>

#include "BenchFolder.h"
#include "Encode.h"
#include "bench/picture/ProcessMemory.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

constexpr int Pictures = 6;
constexpr int Steps = 60;

struct Run {
    long peakKilobytes = 0;
    long afterTenth = 0;
    long afterLast = 0;
};

// One step forwards, round to picture 1 after the last, and the preview painted.
void Step(MainWindow& form) {
    HandleEvent([&] {
        if (form.Session().Numbers().CurrentNumber == Pictures)
            form.Run(Command::First);
        else
            form.Run(Command::Next);
    });
    form.Parts().preview->repaint();
}

Run Page(const QString& folder, bool pause) {
    MainWindow form(folder.toStdString() + "/");
    form.ShowMainWindow();
    Look(800);
    Run run;
    const long start = StartMemoryCount();
    for (int step = 1; step <= Steps; ++step) {
        Step(form);
        if (pause) Look(800);
        if (step == 10) run.afterTenth = StatusKilobytes("VmRSS:");
    }
    run.afterLast = StatusKilobytes("VmRSS:");
    run.peakKilobytes = StatusKilobytes("VmHWM:");
    std::printf(
        "  %-22s start %6ld kB, peak %6ld kB, after step 10 %6ld kB, after step %d %6ld kB\n",
        pause ? "drawn ahead:" : "nothing drawn ahead:", start, run.peakKilobytes, run.afterTenth,
        Steps, run.afterLast);
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    for (int number = 1; number <= Pictures; ++number) {
        const Bytes file = test::EncodeJpeg(Scene(6000, 4000, number), false, 90);
        QFile out(root.filePath(QStringLiteral("Bilder/%1.JPG").arg(number)));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) !=
                qint64(file.size()))
            return 2;
    }
    std::printf("%d steps through %d 24 MP JPEGs:\n", Steps, Pictures);
    const Run without = Page(root.path(), false);
    const Run with = Page(root.path(), true);
    const double peakRatio = double(with.peakKilobytes) / double(without.peakKilobytes);
    const double drift = double(with.afterLast) / double(with.afterTenth);
    std::printf("peak ratio %.3f (target <= 1.10), last / tenth %.3f (target <= 1.05)\n", peakRatio,
                drift);
    return peakRatio <= 1.10 && drift <= 1.05 ? 0 : 1;
}
