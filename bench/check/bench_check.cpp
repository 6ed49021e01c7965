// pixaro-check on two catalogues, run as a publisher runs it:
//  - 200 photo-like 24-megapixel JPEGs, against the summed time plain libjpeg takes to decode
//    each of them once, divided by the cores: target ratio 1.2; peak memory against
//    cores × one decoded picture + 100 MiB;
//  - 65,535 small pictures: target 30 s, reported also against their plain decode.
// Usage: bench_check [large pictures] [small pictures]. Exits non-zero when a target is missed.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Encode.h"
#include "harness/ChildRun.h"

// libjpeg needs size_t and FILE declared first.
#include <jpeglib.h>

using namespace pixaro;
using namespace pixaro::test;
using namespace pixaro::bench;

namespace {

constexpr double RatioTarget = 1.2;
constexpr double SmallSeconds = 30;
constexpr double MiB = 1024.0 * 1024.0;

// Plain libjpeg into 4-byte pixels, as the viewer's pictures hold them.
void DecodeOnce(const QByteArray& file) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(std::size_t{info.output_width} * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + std::size_t{info.output_scanline} * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// The summed single-threaded decode time of every file in the folder's "Bilder".
double DecodeFloor(const QString& folder) {
    double total = 0;
    for (const QFileInfo& info : QDir(folder + "/Bilder").entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const double start = Seconds();
        DecodeOnce(file.readAll());
        total += Seconds() - start;
    }
    return total;
}

// The real program on the folder, its report thrown away.
ChildRun RunCheck(const QString& folder) {
    return RunQuietly({PIXARO_CHECK_EXECUTABLE, "--json", folder.toStdString()});
}

bool LargeCatalogue(int count, unsigned cores) {
    QTemporaryDir folder;
    const QImage photo = PhotoLikeImage(6000, 4000);
    if (!WriteCatalogue(folder.path(), EncodeJpeg(photo, false), count)) return false;
    const double floor = DecodeFloor(folder.path());
    const ChildRun run = RunCheck(folder.path());
    const double ratio = run.seconds / (floor / cores);
    const double decodedMiB = 6000.0 * 4000 * 4 / MiB;
    const double memoryLimit = cores * decodedMiB + 100;
    std::printf(
        "%d × 24 MP JPEG on %u cores: check %.1f s, decode floor %.1f s ÷ %u, "
        "ratio %.2f (target ≤ %.1f)\n",
        count, cores, run.seconds, floor, cores, ratio, RatioTarget);
    std::printf("  processor time %.1f s, %.2f × the decode floor\n", run.processorSeconds,
                run.processorSeconds / floor);
    std::printf("  peak memory %.0f MiB (target ≤ %.0f MiB: %u × %.0f MiB + 100 MiB)\n",
                run.peakMiB, memoryLimit, cores, decodedMiB);
    return run.status == 0 && ratio <= RatioTarget && run.peakMiB <= memoryLimit;
}

bool SmallCatalogue(int count, unsigned cores) {
    QTemporaryDir folder;
    if (!WriteCatalogue(folder.path(), EncodeJpeg(PhotoLikeImage(160, 120), false), count))
        return false;
    const double floor = DecodeFloor(folder.path());
    const ChildRun run = RunCheck(folder.path());
    std::printf(
        "%d small JPEGs on %u cores: check %.1f s (target ≤ %.0f s), "
        "%.2f × their decode floor ÷ cores (%.1f s ÷ %u), peak memory %.0f MiB\n",
        count, cores, run.seconds, SmallSeconds, run.seconds / (floor / cores), floor, cores,
        run.peakMiB);
    return run.status == 0 && run.seconds <= SmallSeconds;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const int large = argc > 1 ? std::atoi(argv[1]) : 200;
    const int small = argc > 2 ? std::atoi(argv[2]) : 65535;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const bool largeMet = LargeCatalogue(large, cores);
    const bool smallMet = SmallCatalogue(small, cores);
    return largeMet && smallMet ? 0 : 1;
}
