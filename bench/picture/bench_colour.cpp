// The cost of an embedded colour profile: a 24-megapixel JPEG tagged Adobe RGB against the
// same file untagged, in one run, for the next picture (load and first draw into the
// preview's box) and for zoom (load and draw at natural size). Wall time is what the user
// waits; the conversion shares a large picture among the processors, so processor time is
// reported beside it.
#include <time.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "Encode.h"
#include "Profiles.h"
#include "catalogue/FitRect.h"
#include "catalogue/WindowDesign.h"
#include "picture/Picture.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

constexpr int Runs = 5;

double Now(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

struct Cost {
    double wall = 1e300;
    double cpu = 1e300;
};

void KeepBest(Cost& best, const std::function<void()>& work) {
    const double wall = Now(CLOCK_MONOTONIC);
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    work();
    best.wall = std::min(best.wall, Now(CLOCK_MONOTONIC) - wall);
    best.cpu = std::min(best.cpu, Now(CLOCK_PROCESS_CPUTIME_ID) - cpu);
}

// One display step into a white box of `box` size (the preview, or the natural size).
void LoadAndDraw(Picture& holder, const std::string& path, bool zoomed) {
    holder.LoadFromFile(PictureFileAt(path));
    const QSize box = zoomed ? QSize(holder.Width(), holder.Height())
                             : QSize(design::PreviewBoxWidth, design::PreviewBoxHeight);
    const FitRectangle fit =
        FitRect(holder.Width(), holder.Height(), box.width(), box.height(), Placement::Centred);
    QImage surface(box, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    holder.graphic()->Draw(painter,
                           QRect(fit.Left, fit.Top, fit.Right - fit.Left, fit.Bottom - fit.Top));
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes WithProfile(Bytes jpeg, const Bytes& profile) {
    return InsertJpegMarker(std::move(jpeg), 0xE2, IccChunk(profile, 1, 1, 0, profile.size()));
}

// Untagged and tagged runs interleaved, the best of each kept.
std::pair<Cost, Cost> Measure(const std::string& untagged, const std::string& tagged, bool zoomed) {
    std::pair<Cost, Cost> costs;
    for (int run = 0; run < Runs; ++run) {
        Picture holder;
        KeepBest(costs.first, [&] { LoadAndDraw(holder, untagged, zoomed); });
        KeepBest(costs.second, [&] { LoadAndDraw(holder, tagged, zoomed); });
    }
    return costs;
}

double Report(const char* title, const std::pair<Cost, Cost>& costs) {
    const auto& [untagged, tagged] = costs;
    std::printf("%s\n", title);
    std::printf("  untagged   wall %7.1f ms  cpu %7.1f ms\n", untagged.wall, untagged.cpu);
    std::printf("  Adobe RGB  wall %7.1f ms  cpu %7.1f ms  ratio wall %.3f  cpu %.3f\n",
                tagged.wall, tagged.cpu, tagged.wall / untagged.wall, tagged.cpu / untagged.cpu);
    return tagged.wall / untagged.wall;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const Bytes plain = EncodeJpeg(PhotoLikeImage(6000, 4000), false);
    const std::string untagged = folder.filePath("untagged.jpg").toStdString();
    const std::string tagged = folder.filePath("adobe-rgb.jpg").toStdString();
    WriteFile(untagged, plain);
    WriteFile(tagged, WithProfile(plain, AdobeRgbProfile()));
    Report("JPEG 6000 x 4000, next picture (load + draw into 338 x 456)",
           Measure(untagged, tagged, false));
    Report("JPEG 6000 x 4000, zoom (load + draw at natural size)", Measure(untagged, tagged, true));
    return 0;
}
