// The preview's step to the next JPEG (load and draw fitted into the preview's box) against
// the floor of a full decode: libjpeg-turbo decoding the same file into one reused buffer in
// this process. Also the zoom to natural size against that floor, the memory a 100-megapixel
// picture holds while it is shown in the preview, and a print to the default printer against
// today's way of printing (the full decode stretched onto the page).
// Figures are processor time, the best of several interleaved runs; for baseline files with
// restart markers, which decode in bands on several threads, wall time as well. Exits
// non-zero when a target is missed.
#include <time.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "Encode.h"
#include "ProcessMemory.h"
#include "catalogue/FitRect.h"
#include "catalogue/WindowDesign.h"
#include "output/PrintPicture.h"
#include "picture/JpegBands.h"
#include "picture/Picture.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

constexpr int Runs = 5;

double CpuMs() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

double WallMs() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

double Cost(const std::function<void()>& work) {
    const double start = CpuMs();
    work();
    return CpuMs() - start;
}

// Processor and wall time of one run, in milliseconds.
struct Costs {
    double cpu;
    double wall;
};
Costs BothCosts(const std::function<void()>& work) {
    const double cpu = CpuMs();
    const double wall = WallMs();
    work();
    return {CpuMs() - cpu, WallMs() - wall};
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The fastest a full decode can be: the file read and decoded into one buffer that every
// run reuses, so no page of it is fresh.
class FullDecodeFloor {
  public:
    QImage Decode(const std::string& path) {
        const Bytes file = ReadFile(path);
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t{info.output_width} * 4;
        buffer_.resize(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = buffer_.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        const QImage pixels(buffer_.data(), static_cast<int>(info.output_width),
                            static_cast<int>(info.output_height), static_cast<qsizetype>(stride),
                            QImage::Format_RGB32);
        jpeg_abort_decompress(&info);
        jpeg_destroy_decompress(&info);
        return pixels;
    }

  private:
    std::vector<std::uint8_t> buffer_;
};

QRect Fitted(int width, int height, int boxWidth, int boxHeight, Placement placement) {
    const FitRectangle fit = FitRect(width, height, boxWidth, boxHeight, placement);
    return {fit.Left, fit.Top, fit.Right - fit.Left, fit.Bottom - fit.Top};
}

// One display step of the preview: load into the holder, draw fitted into a white surface.
void ShowInPreview(Picture& holder, const std::string& path) {
    holder.LoadFromFile(PictureFileAt(path));
    QImage surface(design::PreviewBoxWidth, design::PreviewBoxHeight, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    holder.graphic()->Draw(painter, Fitted(holder.Width(), holder.Height(), design::PreviewBoxWidth,
                                           design::PreviewBoxHeight, Placement::Centred));
}

struct Ratio {
    double ours = 1e300;
    double floor = 1e300;
    double Value() const { return ours / floor; }
};

// The best of interleaved runs of `ours` and the floor on the same file.
Ratio Compare(const std::string& path, const std::function<void()>& ours) {
    FullDecodeFloor floor;
    floor.Decode(path);
    ours();
    Ratio ratio;
    for (int run = 0; run < Runs; ++run) {
        ratio.floor = std::min(ratio.floor, Cost([&] { floor.Decode(path); }));
        ratio.ours = std::min(ratio.ours, Cost(ours));
    }
    return ratio;
}

bool Check(const char* what, const Ratio& ratio, double target) {
    const bool met = ratio.Value() <= target;
    std::printf("  %-44s %8.1f ms, floor %8.1f ms, ratio %.3f (target <= %.2f)%s\n", what,
                ratio.ours, ratio.floor, ratio.Value(), target, met ? "" : "  MISSED");
    return met;
}

// The next picture's step, each load replacing the picture shown before.
Ratio NextPicture(const std::string& path) {
    Picture held;
    return Compare(path, [&] { ShowInPreview(held, path); });
}

// Zoom to natural size: the file loaded again and drawn 1:1 into a surface of its size.
Ratio Zoom(const std::string& path, QSize natural) {
    QImage surface(natural, QImage::Format_RGB32);
    surface.fill(Qt::white);
    Picture held;
    return Compare(path, [&] {
        held.LoadFromFile(PictureFileAt(path));
        QPainter painter(&surface);
        held.graphic()->Draw(painter, surface.rect());
    });
}

// Memory of a picture shown in the preview: the peak of the step and what stays resident
// while it is on show, both above what the process held before, in bytes.
std::pair<long, long> PreviewMemory(const std::string& path) {
    const long before = StartMemoryCount();
    Picture holder;
    ShowInPreview(holder, path);
    const long held = StatusKilobytes("VmRSS:") - before;
    return {(StatusKilobytes("VmHWM:") - before) * 1024, held * 1024};
}

std::string WriteJpeg(const QTemporaryDir& folder, const char* name, const QImage& photo,
                      const JpegOptions& options) {
    const std::string path = folder.filePath(name).toStdString();
    WriteFile(path, EncodeJpeg(photo, options));
    return path;
}

std::string WriteJpeg(const QTemporaryDir& folder, const char* name, const QImage& photo,
                      bool progressive, Chroma chroma) {
    return WriteJpeg(folder, name, photo,
                     JpegOptions{.progressive = progressive, .chroma = chroma});
}

// Processor and wall time of `ours` against the floor's, the best of interleaved runs.
std::pair<Ratio, Ratio> CompareBoth(const std::string& path, const std::function<void()>& ours) {
    FullDecodeFloor floor;
    floor.Decode(path);
    ours();
    Ratio cpu;
    Ratio wall;
    for (int run = 0; run < Runs; ++run) {
        const Costs floorCosts = BothCosts([&] { floor.Decode(path); });
        const Costs ourCosts = BothCosts(ours);
        cpu = {std::min(cpu.ours, ourCosts.cpu), std::min(cpu.floor, floorCosts.cpu)};
        wall = {std::min(wall.ours, ourCosts.wall), std::min(wall.floor, floorCosts.wall)};
    }
    return {cpu, wall};
}

void Report(const std::string& what, const std::pair<Ratio, Ratio>& ratios) {
    const auto& [cpu, wall] = ratios;
    std::printf("  %-44s wall %7.1f ms (%.3f), processor %7.1f ms (%.3f)\n", what.c_str(),
                wall.ours, wall.Value(), cpu.ours, cpu.Value());
}

// A baseline file with a restart marker after every MCU row, decoded whole and in bands on
// every processor: the preview's step (its wall time against the floor's), and the decodes at
// one eighth and at natural size. Wall times count only with a processor to spare.
bool RestartBands(const QTemporaryDir& folder, const QImage& photo, Chroma chroma) {
    const bool half = chroma == Chroma::Half;
    const int mcusPerRow = photo.width() / (half ? 16 : 8);
    const std::string name = std::string("baseline ") + (half ? "4:2:0" : "4:4:4") + ", restarts";
    const std::string path =
        WriteJpeg(folder, "restarts.jpg", photo,
                  JpegOptions{.chroma = chroma, .restartInterval = mcusPerRow});
    const Bytes file = ReadFile(path);
    Picture held;
    const std::pair<Ratio, Ratio> next = CompareBoth(path, [&] { ShowInPreview(held, path); });
    Report("next, " + name, next);
    const bool met = Check(("  its wall time, " + name).c_str(), next.second, 0.65);
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    for (const int eighths : {1, 8}) {
        double wall[2] = {};
        for (const int parts : {1, processors}) {
            int ran = 0;
            const std::pair<Ratio, Ratio> ratios =
                CompareBoth(path, [&] { ran = DecodeJpegPixels(file, eighths, parts).parts; });
            wall[parts > 1] = ratios.second.ours;
            Report("  " + std::to_string(eighths) + "/8 in " + std::to_string(ran) + " band(s)",
                   ratios);
        }
        std::printf("  %-44s %.3f of the whole's wall time\n", "  bands", wall[1] / wall[0]);
    }
    return met;
}

// Print of the picture shown in the preview against today's print: the whole picture decoded
// at full size and stretched onto the page. Both spool a job to the default printer.
bool PrintAgainstFullDecode(const std::string& path) {
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (standard.isNull()) {
        std::printf("  print: no default printer, not measured\n");
        return true;
    }
    QPrinter printer(standard, QPrinter::HighResolution);
    FullDecodeFloor floor;
    Ratio ratio;
    for (int run = 0; run < 3; ++run) {
        ratio.floor =
            std::min(ratio.floor, Cost([&] {
                         const QImage full = floor.Decode(path);
                         QPainter painter(&printer);
                         painter.drawImage(Fitted(full.width(), full.height(), printer.width(),
                                                  printer.height(), Placement::TopLeft),
                                           full);
                     }));
        Picture shown;
        ShowInPreview(shown, path);
        ratio.ours = std::min(ratio.ours, Cost([&] { PrintGraphic(*shown.graphic(), printer); }));
    }
    std::printf("  (print at %d dpi, page %d x %d)\n", printer.resolution(), printer.width(),
                printer.height());
    return Check("print, against full decode stretched", ratio, 1.0);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    bool met = true;

    std::printf("JPEG 6000 x 4000, preview step against the full-decode floor\n");
    std::string baseline;
    {
        const QImage photo = PhotoLikeImage(6000, 4000);
        for (const Chroma chroma : {Chroma::Half, Chroma::Full})
            for (const bool progressive : {false, true}) {
                const char* sampling = chroma == Chroma::Half ? "4:2:0" : "4:4:4";
                const std::string name =
                    std::string(progressive ? "progressive" : "baseline") + " " + sampling;
                const std::string path =
                    WriteJpeg(folder, (name + ".jpg").c_str(), photo, progressive, chroma);
                if (baseline.empty()) baseline = path;
                met &=
                    Check(("next, " + name).c_str(), NextPicture(path), progressive ? 0.3 : 0.65);
            }
        met &= Check("zoom to natural size, baseline 4:2:0", Zoom(baseline, photo.size()), 1.1);
        for (const Chroma chroma : {Chroma::Half, Chroma::Full})
            met &= RestartBands(folder, photo, chroma);
    }
    met &= PrintAgainstFullDecode(baseline);

    std::printf("JPEG 12240 x 8160 (100 MP)\n");
    for (const bool progressive : {false, true}) {
        const char* name = progressive ? "progressive 4:2:0" : "baseline 4:2:0";
        std::string path;
        {
            const QImage photo = PhotoLikeImage(12240, 8160);
            path = WriteJpeg(folder, "large.jpg", photo, progressive, Chroma::Half);
        }
        met &= Check((std::string("next, ") + name).c_str(), NextPicture(path),
                     progressive ? 0.3 : 0.65);
        const auto [peak, held] = PreviewMemory(path);
        const double decoded = 12240.0 * 8160 * 4;
        std::printf("  %-44s peak %.1f MB (%.3f), on show %.1f MB (%.3f) of %.0f MB decoded%s\n",
                    "memory", static_cast<double>(peak) / 1e6, static_cast<double>(peak) / decoded,
                    static_cast<double>(held) / 1e6, static_cast<double>(held) / decoded,
                    decoded / 1e6, static_cast<double>(held) / decoded <= 0.1 ? "" : "  MISSED");
        met &= static_cast<double>(held) / decoded <= 0.1;
    }
    return met ? 0 : 1;
}
