// Start-up as a person meets it: from starting the program to its main window mapped on a real
// X server, against a bare toolkit window of the same size started on the same server, the
// three alternating. Picture 1 small (a 320 x 240 bitmap), and a 24-megapixel JPEG. Targets:
// <= 1.3 x the bare window with the small picture, <= 1.5 x with the large one. Figures: median
// and spread (lowest - highest) of one run; the bare window with a line of text is shown beside.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "BenchFolder.h"
#include "Encode.h"
#include "MappedWindowClock.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

// A content folder holding the program and one picture as "Bilder/1.<suffix>".
QString MakeFolder(const QString& folder, const QString& suffix, const QByteArray& picture) {
    QDir().mkpath(folder + "/Bilder");
    QFile file(folder + "/Bilder/1." + suffix);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) return {};
    file.close();
    const QString program = folder + "/pixaro";
    if (!QFile::copy(PIXARO_EXECUTABLE, program) ||
        !QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner))
        return {};
    return program;
}

QByteArray AsBytes(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

QByteArray SmallBitmap() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Scene(320, 240).save(&buffer, "BMP");
    return bytes;
}

struct Figures {
    std::vector<double> values;
    double Median() const { return bench::Median(values); }
    double Low() const { return *std::min_element(values.begin(), values.end()); }
    double High() const { return *std::max_element(values.begin(), values.end()); }
};

// Prints the figures; 0 when there is no target or it is met.
int Report(const char* what, const Figures& ours, const Figures& bare,
           std::optional<double> target = std::nullopt) {
    const double ratio = ours.Median() / bare.Median();
    std::printf("%s: %.1f ms (%.1f - %.1f), bare window %.1f ms (%.1f - %.1f), ratio %.2f", what,
                ours.Median(), ours.Low(), ours.High(), bare.Median(), bare.Low(), bare.High(),
                ratio);
    if (!target) {
        std::printf("\n");
        return 0;
    }
    std::printf(" (target <= %.1f)\n", *target);
    return ratio <= *target ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir work;
    const QString small = MakeFolder(work.filePath("small"), "BMP", SmallBitmap());
    const QString large = MakeFolder(work.filePath("large"), "JPG",
                                     AsBytes(test::EncodeJpeg(Scene(6000, 4000), false)));
    if (small.isEmpty() || large.isEmpty()) return 2;

    MappedWindowClock screen;
    if (!screen.Start()) {
        std::printf("no X server (Xvfb) or xev\n");
        return 2;
    }
    Figures bare, withText, withSmall, withLarge;
    for (int round = 0; round < 14; ++round) {
        const double times[] = {screen.StartUp(BARE_WINDOW_EXECUTABLE),
                                screen.StartUp(BARE_WINDOW_EXECUTABLE, {"--text"}),
                                screen.StartUp(small), screen.StartUp(large)};
        if (std::any_of(std::begin(times), std::end(times), [](double t) { return t < 0; })) {
            std::printf("a program did not show its window\n");
            return 2;
        }
        if (round < 2) continue;  // the first rounds fill the page cache
        bare.values.push_back(times[0]);
        withText.values.push_back(times[1]);
        withSmall.values.push_back(times[2]);
        withLarge.values.push_back(times[3]);
    }
    // Not a target: what one line of text adds to the bare window, which the main window's
    // labels pay as well.
    Report("bare window with one line of text", withText, bare);
    return Report("start-up, small picture 1", withSmall, bare, 1.3) |
           Report("start-up, 24-megapixel JPEG as picture 1", withLarge, bare, 1.5);
}
