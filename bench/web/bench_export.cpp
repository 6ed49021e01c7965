// The web page's export against the publisher's check of the same folder, both run as a
// publisher runs them: 40 photo-like 24-megapixel JPEGs, target ratio 1.5 (medians of three
// runs each, taken in turns). Also the exported folder's size against the content's.
// Usage: bench_export [pictures]. Exits non-zero when the target is missed.
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Encode.h"
#include "harness/ChildRun.h"

using namespace pixaro;
using namespace pixaro::bench;

namespace {

constexpr double RatioTarget = 1.5;
constexpr int Runs = 3;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double FolderMiB(const QString& folder) {
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        bytes += it.nextFileInfo().size();
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 40;
    QTemporaryDir work;
    const QString content = work.filePath("content");
    if (!WriteCatalogue(content, test::EncodeJpeg(test::PhotoLikeImage(6000, 4000), false), count))
        return 1;
    std::vector<double> check;
    std::vector<double> exported;
    const QString out = work.filePath("web");
    double outMiB = 0;
    for (int run = 0; run < Runs; ++run) {
        const ChildRun checked = RunQuietly({PIXARO_CHECK_EXECUTABLE, content.toStdString()});
        const ChildRun made =
            RunQuietly({PIXARO_EXPORT_EXECUTABLE, content.toStdString(), out.toStdString()});
        if (checked.status != 0 || made.status != 0) return 1;
        check.push_back(checked.seconds);
        exported.push_back(made.seconds);
        outMiB = FolderMiB(out);
        QDir(out).removeRecursively();
    }
    const double ratio = Median(exported) / Median(check);
    std::printf(
        "%d × 24 MP JPEG: export %.2f s, check %.2f s (medians of %d), ratio %.2f "
        "(target ≤ %.1f)\n",
        count, Median(exported), Median(check), Runs, ratio, RatioTarget);
    std::printf("  web folder %.0f MiB for %.0f MiB of pictures\n", outMiB,
                FolderMiB(content + "/Bilder"));
    return ratio <= RatioTarget ? 0 : 1;
}
