// Fidelity and speed of the metafile player against peer renderings of the public corpus.
//
//   metafile_fidelity [corpus-dir] [folder-for-our-renders]
//   metafile_fidelity --dump file.wmf     (every record: offset, name, played or skipped and why)
//
// Every file with an image in oracle-libreoffice-7.4/ (a peer's rendering at natural size,
// flattened on white) or reference-png/ (renderings by the system's own GDI) is drawn into a
// white surface of the oracle's size and compared in grey levels: mean absolute difference
// and structural similarity. Then every wmf/ and emf/ file is drawn into the 338 × 456
// preview box and the median and slowest drawing times are printed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "catalogue/Error.h"
#include "picture/Graphic.h"
#include "picture/metafile/Players.h"

namespace {

constexpr double Threshold = 0.03;

struct Comparison {
    QString name;
    double meanDifference = 1;
    double similarity = 0;
    QString failure;
};

// Why a file stays above the threshold, as found by looking at both renderings.
const std::map<QString, QString>& KnownReasons() {
    static const std::map<QString, QString> reasons = {
#include "KnownReasons.inc"
    };
    return reasons;
}

pixaro::Bytes ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return pixaro::Bytes(data.begin(), data.end());
}

std::vector<double> Grey(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<double> grey;
    grey.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) grey.push_back(qGray(line[x]));
    }
    return grey;
}

// Mean structural similarity over 8 × 8 windows (step 4) of the grey levels.
double Ssim(const std::vector<double>& a, const std::vector<double>& b, int width, int height) {
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    const int window = std::min({8, width, height});
    double total = 0;
    int windows = 0;
    for (int top = 0; top + window <= height; top += std::max(1, window / 2)) {
        for (int left = 0; left + window <= width; left += std::max(1, window / 2)) {
            double ma = 0, mb = 0;
            for (int y = top; y < top + window; ++y)
                for (int x = left; x < left + window; ++x) {
                    ma += a[static_cast<std::size_t>(y) * width + x];
                    mb += b[static_cast<std::size_t>(y) * width + x];
                }
            const double n = window * window;
            ma /= n;
            mb /= n;
            double va = 0, vb = 0, cov = 0;
            for (int y = top; y < top + window; ++y)
                for (int x = left; x < left + window; ++x) {
                    const double da = a[static_cast<std::size_t>(y) * width + x] - ma;
                    const double db = b[static_cast<std::size_t>(y) * width + x] - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            va /= n - 1;
            vb /= n - 1;
            cov /= n - 1;
            total +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    }
    return windows ? total / windows : 1;
}

Comparison Compare(const QString& name, const QString& metafile, const QString& oraclePath,
                   const QString& outputDir) {
    Comparison result{name, 1, 0, {}};
    const QImage oracle(oraclePath);
    if (oracle.isNull()) {
        result.failure = "oracle image unreadable";
        return result;
    }
    QImage ours(oracle.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    try {
        const auto graphic = pixaro::DecodeMetafile(ReadFile(metafile));
        QPainter painter(&ours);
        graphic->Draw(painter, QRect(QPoint(0, 0), oracle.size()));
    } catch (const pixaro::Error& error) {
        result.failure = QString::fromUtf8(error.what());
        return result;
    }
    if (!outputDir.isEmpty()) ours.save(outputDir + "/" + name + ".png");
    const std::vector<double> a = Grey(ours), b = Grey(oracle);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    result.meanDifference = sum / (255.0 * static_cast<double>(a.size()));
    result.similarity = Ssim(a, b, oracle.width(), oracle.height());
    return result;
}

// Which metafile an oracle image was made from: "wmf-name.wmf.png" is wmf/name.wmf.
QString SourceOfOracle(const QString& corpus, const QString& image) {
    QString base = image;
    base.chop(4);
    const int dash = static_cast<int>(base.indexOf('-'));
    return corpus + "/" + base.left(dash) + "/" + base.mid(dash + 1);
}

QString SourceOfReference(const QString& corpus, const QString& image) {
    const QString folder = image.contains("_wmf_") ? "wmf" : "emf";
    return corpus + "/" + folder + "/pillow-drawing." + folder;
}

void PrintTimings(const QString& corpus) {
    std::vector<std::pair<double, QString>> times;
    for (const QString folder : {"wmf", "emf"}) {
        const QDir dir(corpus + "/" + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const pixaro::Bytes bytes = ReadFile(dir.filePath(name));
            const auto graphic = pixaro::DecodeMetafile(bytes);
            const double w = graphic->Width(), h = graphic->Height();
            if (w <= 0 || h <= 0) continue;
            const double scale = std::min(338 / w, 456 / h);
            const QSize fitted(static_cast<int>(w * scale), static_cast<int>(h * scale));
            const QRect target(QPoint((338 - fitted.width()) / 2, (456 - fitted.height()) / 2),
                               fitted);
            QImage preview(338, 456, QImage::Format_RGB32);
            preview.fill(Qt::white);
            QPainter painter(&preview);
            QElapsedTimer timer;
            timer.start();
            graphic->Draw(painter, target);
            times.emplace_back(static_cast<double>(timer.nsecsElapsed()) / 1e6,
                               folder + "/" + name);
        }
    }
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    std::printf(
        "\nDrawing into the 338 x 456 preview (%zu files): median %.2f ms, slowest %.2f ms "
        "(%s)\n",
        times.size(), times[times.size() / 2].first, times.back().first,
        qPrintable(times.back().second));
}

const char* OutcomeName(pixaro::metafile::RecordOutcome outcome) {
    switch (outcome) {
        case pixaro::metafile::RecordOutcome::Played:
            return "played";
        case pixaro::metafile::RecordOutcome::NotPlayed:
            return "skipped: not played";
        case pixaro::metafile::RecordOutcome::Damaged:
            return "skipped: damaged, shorter than its contents";
    }
    return "";
}

// Every record of one file: offset, name and what the player did with it.
int DumpRecords(const QString& path) {
    namespace mf = pixaro::metafile;
    const pixaro::Bytes bytes = ReadFile(path);
    mf::Header header;
    try {
        header = mf::ReadHeader(bytes);
    } catch (const pixaro::Error& error) {
        std::printf("%s: %s\n", qPrintable(path), error.what());
        return 1;
    }
    QImage scratch(std::max(1, header.width), std::max(1, header.height), QImage::Format_RGB32);
    if (scratch.isNull()) scratch = QImage(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    mf::Canvas canvas(painter, scratch.rect(), header);
    const mf::ByteView view(bytes.data(), bytes.size());
    const mf::RecordLog log = [&](const mf::RecordEvent& event) {
        std::printf("%8zu  %-28s %s\n", event.offset,
                    qPrintable(mf::RecordName(header.format, event.type)),
                    OutcomeName(event.outcome));
    };
    if (header.format == mf::Format::PlaceableWmf)
        mf::PlayWmf(view, header, canvas, log);
    else
        mf::PlayEmf(view, header, canvas, log);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--dump")
        return DumpRecords(QString::fromLocal8Bit(argv[2]));
    const QString corpus =
        (argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QString(PIXARO_CORPUS_DIR)) +
        "/metafile";
    const QString outputDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    std::vector<Comparison> results;
    const QDir oracles(corpus + "/oracle-libreoffice-7.4");
    for (const QString& image : oracles.entryList({"*.png"}, QDir::Files, QDir::Name))
        results.push_back(Compare("oracle:" + image.chopped(4), SourceOfOracle(corpus, image),
                                  oracles.filePath(image), outputDir));
    const QDir references(corpus + "/reference-png");
    for (const QString& image : references.entryList({"*.png"}, QDir::Files, QDir::Name))
        results.push_back(Compare("gdi:" + image.chopped(4), SourceOfReference(corpus, image),
                                  references.filePath(image), outputDir));

    std::printf("%-60s %8s %7s\n", "file", "mean abs", "SSIM");
    int below = 0;
    double sumDifference = 0, sumSimilarity = 0;
    for (const Comparison& c : results) {
        if (!c.failure.isEmpty())
            std::printf("%-60s refused: %s\n", qPrintable(c.name), qPrintable(c.failure));
        else
            std::printf("%-60s %7.2f%% %7.3f\n", qPrintable(c.name), 100 * c.meanDifference,
                        c.similarity);
        if (c.meanDifference < Threshold) ++below;
        sumDifference += c.meanDifference;
        sumSimilarity += c.similarity;
    }
    const auto count = static_cast<double>(results.size());
    std::printf(
        "\nTotal: %zu files, %d (%.1f%%) under %.0f%% mean absolute difference; "
        "mean difference %.2f%%, mean SSIM %.3f\n",
        results.size(), below, 100 * below / count, 100 * Threshold, 100 * sumDifference / count,
        sumSimilarity / count);
    std::printf("\nAbove %.0f%%:\n", 100 * Threshold);
    for (const Comparison& c : results) {
        if (c.meanDifference < Threshold) continue;
        const auto known = KnownReasons().find(c.name);
        std::printf("  %-58s %6.2f%%  %s\n", qPrintable(c.name), 100 * c.meanDifference,
                    known != KnownReasons().end() ? qPrintable(known->second) : "unexplained");
    }
    PrintTimings(corpus);
    return 0;
}
