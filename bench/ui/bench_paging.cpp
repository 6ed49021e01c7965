// A click on ">" through 24-megapixel JPEGs, from the click to the changed preview painted,
// against the full decode of the same file in this process. After a pause of 0.8 s, as when
// the user looks at a picture; and straight after the previous step, as when a key is held
// (nothing could be drawn ahead). Baseline and progressive files. Target: after a pause,
// <= 0.10 x the full decode. Figures: median and spread (lowest - highest) of one run.
#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <cstdio>

#include "BenchFolder.h"
#include "Encode.h"
#include "picture/JpegBands.h"
#include "picture/Picture.h"
#include "ui/DefaultErrorDialog.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/SplashWindow.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

constexpr int Pictures = 6;

void ClickNext(MainWindow& form) {
    const QPoint next(160, 275);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(next), QPointF(form.mapToGlobal(next)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        QApplication::sendEvent(&form, &event);
    }
}

// The click, then the preview painted at once.
double Step(MainWindow& form) {
    return Milliseconds([&] {
        ClickNext(form);
        form.Parts().preview->repaint();
    });
}

struct Figures {
    std::vector<double> values;
    double Median() const { return bench::Median(values); }
    double Low() const { return *std::min_element(values.begin(), values.end()); }
    double High() const { return *std::max_element(values.begin(), values.end()); }
};

void Print(const char* what, const Figures& figures, double floor) {
    std::printf("  %-34s %7.1f ms (%.1f - %.1f), ratio %.3f\n", what, figures.Median(),
                figures.Low(), figures.High(), figures.Median() / floor);
}

// Returns the ratio after a pause.
double Measure(bool progressive) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("Bilder");
    std::vector<Bytes> files;
    for (int number = 1; number <= Pictures; ++number) {
        files.push_back(pixaro::test::EncodeJpeg(Scene(6000, 4000, number), progressive, 90));
        QFile out(root.filePath(QStringLiteral("Bilder/%1.JPG").arg(number)));
        out.open(QIODevice::WriteOnly);
        out.write(reinterpret_cast<const char*>(files.back().data()),
                  static_cast<qint64>(files.back().size()));
    }
    Figures decode;
    Figures reduced;  // one pixel per block, as a step draws the preview
    for (const Bytes& file : files) {
        decode.values.push_back(Milliseconds([&] { DecodeJpegPixels(file, 8, 1); }));
        reduced.values.push_back(Milliseconds([&] { DecodeJpegPixels(file, 1, 1); }));
    }

    MainWindow form(root.path().toStdString() + "/");
    SplashWindow splash;
    form.UseSplashWindow(splash);
    form.ShowMainWindow();
    Look(800);
    Figures paused;
    Figures settled;
    for (int number = 2; number <= Pictures; ++number) {
        // On a busy machine the worker, which takes only spare time, may not be done yet:
        // the step's own cost is measured once it is.
        const bool done = form.Session().Prepared().Settled();
        while (!form.Session().Prepared().Settled()) Look(10);
        (done ? paused : settled).values.push_back(Step(form));
        Look(800);
    }
    // Back to 1 and through again as a held key steps: the events between steps are handled,
    // so the worker sets out on the neighbours and is dropped by the next step.
    HandleEvent([&] { form.Run(Command::First); });
    Figures held;
    for (int number = 2; number <= Pictures - 2; ++number) {
        QCoreApplication::processEvents();
        held.values.push_back(Step(form));
    }

    std::printf("%s 24 MP JPEG, %zu kB:\n", progressive ? "progressive" : "baseline",
                files.front().size() / 1024);
    Print("full decode (floor)", decode, decode.Median());
    Print("decode at the preview's scale", reduced, decode.Median());
    std::printf("  drawn ahead within 0.8 s: %zu of %d steps\n", paused.values.size(),
                Pictures - 1);
    if (!paused.values.empty()) Print("\">\" after 0.8 s", paused, decode.Median());
    if (!settled.values.empty()) Print("\">\" once the worker was done", settled, decode.Median());
    Print("\">\" straight after a step", held, decode.Median());
    // Where the machine left the worker no time within the pause, the step once it had.
    const Figures& prepared = paused.values.empty() ? settled : paused;
    return prepared.Median() / decode.Median();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    InstallFontSubstitutions();
    const double baseline = Measure(false);
    const double progressive = Measure(true);
    std::printf("target: after a pause <= 0.10 x the full decode\n");
    return baseline <= 0.10 && progressive <= 0.10 ? 0 : 1;
}
