// Full screen on a 1920 x 1080 screen. A step by the key after a pause of 0.8 s through
// 24-megapixel JPEGs, from the key to the screen painted, against the full decode of the same
// file in this process: target <= 0.10 x. And the slide show through 300 pictures for three rounds
// (each tick once the pictures around are drawn, as in a show of seconds), its resident memory
// after each round against that after the first: target flat within 3 %.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchFolder.h"
#include "Encode.h"
#include "bench/picture/ProcessMemory.h"
#include "picture/JpegBands.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/FullScreenView.h"
#include "ui/MainWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

void Write(const QString& path, const Bytes& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(bytes.data()),
                                                     qint64(bytes.size())) != qint64(bytes.size()))
        std::exit(2);
}

// Waits until the pictures around the one on show are drawn.
void UntilDrawnAhead(MainWindow& form) {
    while (!form.Session().Prepared().Settled()) Look(10);
}

double StepAfterPause() {
    constexpr int Pictures = 6;
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    std::vector<double> decode;
    for (int number = 1; number <= Pictures; ++number) {
        const Bytes file = test::EncodeJpeg(Scene(6000, 4000, number), false, 90);
        Write(root.filePath(QStringLiteral("Bilder/%1.JPG").arg(number)), file);
        decode.push_back(Milliseconds([&] { DecodeJpegPixels(file, 8, 1); }));
    }
    MainWindow form(root.path().toStdString() + "/");
    form.ShowMainWindow();
    FullScreenView& view = form.FullScreen();
    HandleEvent([&] { form.Run(Command::FullScreen); });
    std::vector<double> steps;
    for (int number = 2; number <= Pictures; ++number) {
        Look(800);
        UntilDrawnAhead(form);
        steps.push_back(Milliseconds([&] {
            HandleEvent([&] { view.Run(Command::FullScreenNext); });
            view.repaint();
        }));
    }
    const double ratio = Median(steps) / Median(decode);
    std::printf(
        "24 MP JPEG on a %dx%d screen: full decode %.1f ms, step after 0.8 s %.1f ms "
        "(%.1f - %.1f), ratio %.3f (target <= 0.10)\n",
        view.width(), view.height(), Median(decode), Median(steps),
        *std::min_element(steps.begin(), steps.end()),
        *std::max_element(steps.begin(), steps.end()), ratio);
    return ratio;
}

// Returns the largest resident size after a later round against that after the first.
double SlideShowMemory() {
    constexpr int Pictures = 300;
    constexpr int Scenes = 10;
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    std::vector<Bytes> scenes;
    for (int scene = 0; scene < Scenes; ++scene)
        scenes.push_back(test::EncodeJpeg(Scene(3000, 2000, scene), false, 90));
    for (int number = 1; number <= Pictures; ++number)
        Write(root.filePath(QStringLiteral("Bilder/%1.JPG").arg(number)),
              scenes[static_cast<std::size_t>(number % Scenes)]);

    MainWindow form(root.path().toStdString() + "/");
    form.ShowMainWindow();
    SlideShow& show = form.FullScreen().Slides();
    HandleEvent([&] { form.Run(Command::SlideShow); });
    long first = 0;
    long highest = 0;
    for (int round = 1; round <= 3; ++round) {
        for (int step = 0; step < Pictures; ++step) {
            UntilDrawnAhead(form);
            HandleEvent([&] { show.OnTick(); });
            form.FullScreen().repaint();
        }
        // Each round steps once per picture, back to the first.
        if (form.Session().Numbers().CurrentNumber != 1 || !show.Running()) std::exit(2);
        const long resident = StatusKilobytes("VmRSS:");
        std::printf("  slide show round %d of %d pictures: %ld kB resident\n", round, Pictures,
                    resident);
        if (round == 1)
            first = resident;
        else
            highest = std::max(highest, resident);
    }
    const double drift = double(highest) / double(first);
    std::printf("later rounds / first %.3f (target <= 1.03)\n", drift);
    return drift;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The screen the target speaks of, where the bench draws off screen.
    QTemporaryDir screen;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile config(screen.filePath("screen.json"));
        if (!config.open(QIODevice::WriteOnly)) return 2;
        config.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920,
            "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    const double step = StepAfterPause();
    const double drift = SlideShowMemory();
    return step <= 0.10 && drift <= 1.03 ? 0 : 1;
}
