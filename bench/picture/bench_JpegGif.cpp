// Load plus first draw into the preview's box of a 24-megapixel JPEG (baseline and
// progressive) against djpeg decoding the same file, and of a large GIF against a plain
// read of the file; peak memory of the JPEG against decoded pixels + file + surface.
// Exits non-zero when the baseline JPEG misses its target in processor time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Encode.h"
#include "ProcessMemory.h"
#include "catalogue/FitRect.h"
#include "catalogue/WindowDesign.h"
#include "picture/Picture.h"
#include "picture/PixelBuffer.h"

extern char** environ;

using namespace pixaro;
using namespace pixaro::test;

namespace {

constexpr int Runs = 7;
constexpr double BaselineTarget = 1.05;

// Wall time and processor time (user + system) in milliseconds. Other processes share
// the machine, so runs are interleaved and the fastest of each kind is taken.
struct Cost {
    double wall = 1e300;
    double cpu = 1e300;
    void KeepBest(const Cost& other) {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

double Ms(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

double Now(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// Runs a program with its output thrown away, costed by its own processor time.
Cost RunProgram(std::vector<std::string> arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const double start = Now(CLOCK_MONOTONIC);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    return {Now(CLOCK_MONOTONIC) - start, Ms(usage.ru_utime) + Ms(usage.ru_stime)};
}

Cost RunHere(const std::function<void()>& work) {
    const double wall = Now(CLOCK_MONOTONIC);
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    work();
    return {Now(CLOCK_MONOTONIC) - wall, Now(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

// One display step: load into the holder, then draw fitted into a fresh white surface.
void LoadAndDraw(Picture& holder, const std::string& path) {
    holder.LoadFromFile(PictureFileAt(path));
    const FitRectangle fit = FitRect(holder.Width(), holder.Height(), design::PreviewBoxWidth,
                                     design::PreviewBoxHeight, Placement::Centred);
    QImage surface(design::PreviewBoxWidth, design::PreviewBoxHeight, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    holder.graphic()->Draw(painter,
                           QRect(fit.Left, fit.Top, fit.Right - fit.Left, fit.Bottom - fit.Top));
}

struct Costs {
    Cost tool;      // the plain tool on the same file
    Cost fresh;     // from an empty holder with no spare memory: the first picture shown
    Cost recycled;  // each load replacing the previous picture of the same size
};

Costs Measure(const std::vector<std::string>& tool, const std::string& path) {
    Costs costs;
    Picture held;
    for (int run = 0; run < Runs; ++run) {
        costs.tool.KeepBest(RunProgram(tool));
        {
            Picture holder;
            held = Picture();
            DropSparePixels();
            costs.fresh.KeepBest(RunHere([&] { LoadAndDraw(holder, path); }));
        }
        LoadAndDraw(held, path);
        costs.recycled.KeepBest(RunHere([&] { LoadAndDraw(held, path); }));
    }
    return costs;
}

// Prints the three costs and returns the processor-time ratios of recycled and fresh: on a
// shared machine the wall time mostly measures the other processes.
std::pair<double, double> Report(const std::string& title, const char* toolName,
                                 const Costs& costs) {
    std::printf("%s\n", title.c_str());
    std::printf("  %-24s wall %7.1f ms  cpu %7.1f ms\n", toolName, costs.tool.wall, costs.tool.cpu);
    for (const auto& [name, cost] : {std::pair{"load+draw, fresh memory", costs.fresh},
                                     std::pair{"load+draw, recycled", costs.recycled}})
        std::printf("  %-24s wall %7.1f ms  cpu %7.1f ms  ratio wall %.3f  cpu %.3f\n", name,
                    cost.wall, cost.cpu, cost.wall / costs.tool.wall, cost.cpu / costs.tool.cpu);
    return {costs.recycled.cpu / costs.tool.cpu, costs.fresh.cpu / costs.tool.cpu};
}

// Peak resident memory of one load and first draw from an empty holder, in bytes.
long PeakBytes(const std::string& path) {
    const long before = StartMemoryCount();
    {
        Picture holder;
        LoadAndDraw(holder, path);
    }
    return (StatusKilobytes("VmHWM:") - before) * 1024;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes LargeGif(const QImage& photo) {
    GifFrame frame{0, 0, photo.width(), photo.height(), false, {}};
    frame.pixels.reserve(static_cast<std::size_t>(photo.width()) * photo.height());
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            frame.pixels.push_back(static_cast<std::uint8_t>(qGray(photo.pixel(x, y))));
    return EncodeGif(photo.width(), photo.height(), {frame});
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QImage photo = PhotoLikeImage(6000, 4000);
    bool withinTarget = true;

    for (const bool progressive : {false, true}) {
        const std::string path =
            folder.filePath(progressive ? "progressive.jpg" : "baseline.jpg").toStdString();
        const Bytes file = EncodeJpeg(photo, progressive);
        WriteFile(path, file);
        char title[128];
        std::snprintf(title, sizeof title, "JPEG 6000 x 4000 %s, %.1f MB",
                      progressive ? "progressive" : "baseline",
                      static_cast<double>(file.size()) / 1e6);
        const auto [recycled, fresh] =
            Report(title, "djpeg -outfile /dev/null",
                   Measure({"djpeg", "-outfile", "/dev/null", path}, path));
        const long peak = PeakBytes(path);
        const long budget = long{6000} * 4000 * 4 + static_cast<long>(file.size()) +
                            long{design::PreviewBoxWidth} * design::PreviewBoxHeight * 4;
        std::printf("  peak memory %.1f MB of pixels + file + surface %.1f MB (%.3f)\n",
                    static_cast<double>(peak) / 1e6, static_cast<double>(budget) / 1e6,
                    static_cast<double>(peak) / static_cast<double>(budget));
        if (!progressive && std::max(recycled, fresh) > BaselineTarget) withinTarget = false;
    }

    const std::string gifPath = folder.filePath("large.gif").toStdString();
    const Bytes gif = LargeGif(photo.scaled(4000, 3000));
    WriteFile(gifPath, gif);
    char title[128];
    std::snprintf(title, sizeof title, "GIF 4000 x 3000, %.1f MB",
                  static_cast<double>(gif.size()) / 1e6);
    Report(title, "cat > /dev/null", Measure({"cat", gifPath}, gifPath));

    if (!withinTarget) std::printf("baseline JPEG above its target of %.2f\n", BaselineTarget);
    return withinTarget ? 0 : 1;
}
