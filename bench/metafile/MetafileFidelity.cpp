// Fidelity and speed of the metafile player against the public corpus.
//
//   metafile_fidelity [corpus-dir] [folder-for-our-renders]
//   metafile_fidelity --dump file.wmf     (every record: offset, name, played or skipped and why)
//
// Every file with an image in oracle-wine-gdi-8.0/ (another GDI's rendering at natural size,
// the main oracle), oracle-libreoffice-7.4/ (an office suite's importer, flattened on white, a
// second opinion) or reference-png/ (renderings by the system's own GDI) is drawn into a
// white surface of the reference's size and compared: a structure score (ink precision and
// recall, edge F1 within 2 pixels, after the best alignment within ±2 pixels) and a tone
// score (grey difference after a 1-pixel blur). A reference known to draw something else
// carries its evidence in Expectations.inc. Then checks that need no reference: the ink box
// of each EMF against the bounds in its header, where those are tight, and files that hold
// only one bitmap against that bitmap, pixel for pixel. Last, every wmf/ and emf/ file is
// drawn into the 338 × 456 preview box and the median and slowest drawing times are printed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "picture/ByteView.h"
#include "picture/Graphic.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/Players.h"

#include "tests/harness/Agreement.h"

namespace {

namespace mf = pixaro::metafile;

constexpr double StructureTarget = 0.95;
constexpr double ToneTarget = 0.96;

enum class Judgement {
    ReferenceDiffers,  // the reference draws something else; how we know is the evidence
    StructureOnly,     // the reference's tone differs for a known reason; judged on structure
};

struct Expectation {
    const char* name;
    Judgement judgement;
    const char* evidence;
};

const std::vector<Expectation>& Expectations() {
    static const std::vector<Expectation> table = {
#include "Expectations.inc"
    };
    return table;
}

const Expectation* ExpectationOf(const QString& name) {
    for (const Expectation& expectation : Expectations())
        if (name == QLatin1String(expectation.name)) return &expectation;
    return nullptr;
}

struct Comparison {
    QString name;
    pixaro::test::Agreement agreement;
    QString failure;
};

pixaro::Bytes ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return pixaro::Bytes(data.begin(), data.end());
}

// Our rendering into a white surface of `size`, the whole surface the target.
QImage Ours(const pixaro::Graphic& graphic, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic.Draw(painter, image.rect());
    return image;
}

Comparison CompareWithReference(const QString& name, const QString& metafile,
                                const QString& referencePath, const QString& outputDir) {
    Comparison result{name, {}, {}};
    const QImage reference(referencePath);
    if (reference.isNull()) {
        result.failure = "reference image unreadable";
        return result;
    }
    QImage ours;
    try {
        ours = Ours(*pixaro::DecodeMetafile(ReadFile(metafile)), reference.size());
    } catch (const pixaro::Error& error) {
        result.failure = QString::fromUtf8(error.what());
        return result;
    }
    if (!outputDir.isEmpty()) ours.save(outputDir + "/" + name + ".png");
    result.agreement = pixaro::test::AlignedAgreement(ours, reference);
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

const char* OutcomeName(mf::RecordOutcome outcome) {
    switch (outcome) {
        case mf::RecordOutcome::Played:
            return "played";
        case mf::RecordOutcome::NotPlayed:
            return "skipped: not played";
        case mf::RecordOutcome::Damaged:
            return "skipped: damaged, shorter than its contents";
    }
    return "";
}

// Plays the whole file onto a scratch surface, telling `log` of every record.
void PlayWithLog(const pixaro::Bytes& bytes, const mf::Header& header, const mf::RecordLog& log) {
    QImage scratch(std::clamp(header.width, 1, 4096), std::clamp(header.height, 1, 4096),
                   QImage::Format_RGB32);
    QPainter painter(&scratch);
    mf::Canvas canvas(painter, scratch.rect(), header);
    const pixaro::ByteView view(bytes.data(), bytes.size());
    if (header.format == mf::Format::PlaceableWmf)
        mf::PlayWmf(view, header, canvas, log);
    else
        mf::PlayEmf(view, header, canvas, log);
}

int DumpRecords(const QString& path) {
    const pixaro::Bytes bytes = ReadFile(path);
    try {
        const mf::Header header = mf::ReadHeader(bytes);
        PlayWithLog(bytes, header, [&](const mf::RecordEvent& event) {
            std::printf("%8zu  %-28s %s\n", event.offset,
                        qPrintable(mf::RecordName(header.format, event.type)),
                        OutcomeName(event.outcome));
        });
    } catch (const pixaro::Error& error) {
        std::printf("%s: %s\n", qPrintable(path), error.what());
        return 1;
    }
    return 0;
}

// Where the records that carry a bitmap keep it.
struct BitmapRecord {
    mf::Format format;
    std::uint32_t type;
    std::size_t packedAt;        // WMF: the packed bitmap's offset in the record
    std::size_t infoAt, bitsAt;  // EMF: where the offsets of header and bits are
};

constexpr BitmapRecord BitmapRecords[] = {
    {mf::Format::PlaceableWmf, 0x0F43, 6 + 22, 0, 0},
    {mf::Format::PlaceableWmf, 0x0D33, 6 + 18, 0, 0},
    {mf::Format::PlaceableWmf, 0x0B41, 6 + 20, 0, 0},
    {mf::Format::PlaceableWmf, 0x0940, 6 + 16, 0, 0},
    {mf::Format::Emf, 81, 0, 48, 56},
    {mf::Format::Emf, 80, 0, 48, 56},
    {mf::Format::Emf, 76, 0, 84, 92},
    {mf::Format::Emf, 77, 0, 84, 92},
};

const BitmapRecord* BitmapRecordOf(mf::Format format, std::uint32_t type) {
    for (const BitmapRecord& record : BitmapRecords)
        if (record.format == format && record.type == type) return &record;
    return nullptr;
}

// Records that put something on the page other than through a bitmap.
bool Draws(const QString& name) {
    static const QStringList drawing = {"LINE",  "POLY",    "RECTANGLE", "ELLIPSE", "ARC",
                                        "CHORD", "PIE",     "TEXTOUT",   "FILLRGN", "FILLREGION",
                                        "PAINT", "FRAME",   "INVERT",    "PIXEL",   "PATBLT",
                                        "PATH",  "GRADIENT"};
    if (name.contains("CLIP")) return false;
    for (const QString& word : drawing)
        if (name.contains(word)) return true;
    return false;
}

QImage DecodedBitmap(const pixaro::ByteView& record, const BitmapRecord& where) {
    if (where.format == mf::Format::PlaceableWmf)
        return mf::DecodePackedDib(record.From(where.packedAt));
    const std::size_t infoOffset = record.U32(where.infoAt),
                      infoSize = record.U32(where.infoAt + 4);
    const std::size_t bitsOffset = record.U32(where.bitsAt),
                      bitsSize = record.U32(where.bitsAt + 4);
    if (!record.Has(infoOffset, infoSize) || !record.Has(bitsOffset, bitsSize)) return {};
    return mf::DecodeDib(record.Sub(infoOffset, infoSize), record.Sub(bitsOffset, bitsSize));
}

// The file's only bitmap, when it draws nothing else; a null image otherwise.
QImage OnlyBitmap(const pixaro::Bytes& bytes, const mf::Header& header) {
    const pixaro::ByteView view(bytes.data(), bytes.size());
    QImage bitmap;
    int bitmaps = 0;
    bool other = false;
    PlayWithLog(bytes, header, [&](const mf::RecordEvent& event) {
        const BitmapRecord* where = BitmapRecordOf(header.format, event.type);
        if (!where) {
            other = other || Draws(mf::RecordName(header.format, event.type));
            return;
        }
        ++bitmaps;
        const std::size_t size = header.format == mf::Format::Emf
                                     ? view.U32(event.offset + 4)
                                     : std::size_t{view.U32(event.offset)} * 2;
        try {
            bitmap = DecodedBitmap(view.Sub(event.offset, size), *where);
        } catch (const pixaro::OutOfBounds&) {
            bitmap = QImage();
        }
    });
    return bitmaps == 1 && !other ? bitmap : QImage();
}

// Files that hold one bitmap and draw nothing else, drawn at the bitmap's size: every
// pixel must be the bitmap's.
void CheckBitmapOnlyFiles(const QString& corpus) {
    int checked = 0, exact = 0;
    QStringList misses;
    for (const QString folder : {"wmf", "emf"}) {
        const QDir dir(corpus + "/" + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const pixaro::Bytes bytes = ReadFile(dir.filePath(name));
            try {
                const mf::Header header = mf::ReadHeader(bytes);
                const QImage bitmap = OnlyBitmap(bytes, header);
                if (bitmap.isNull()) continue;
                ++checked;
                const QImage ours = Ours(*pixaro::DecodeMetafile(bytes), bitmap.size());
                if (ours == bitmap.convertToFormat(QImage::Format_RGB32))
                    ++exact;
                else
                    misses << folder + "/" + name;
            } catch (const pixaro::Error&) {
            }
        }
    }
    std::printf("\nBitmap-only files against their own bitmap: %d of %d exact%s%s\n", exact,
                checked, misses.isEmpty() ? "" : "; differ: ", qPrintable(misses.join(", ")));
}

// An EMF's header bounds, inclusive device pixels, mapped onto a surface of its natural
// size; none unless they are tight (inside the frame, not the whole of it).
std::optional<QRect> TightBounds(const pixaro::Bytes& bytes, const mf::Header& header) {
    const pixaro::ByteView view(bytes.data(), bytes.size());
    const QRectF bounds(QPointF(view.I32(8), view.I32(12)),
                        QPointF(view.I32(16) + 1, view.I32(20) + 1));
    const QRectF& frame = header.box;
    if (bounds.isEmpty() || !frame.adjusted(-1, -1, 1, 1).contains(bounds)) return {};
    if (std::abs(bounds.width() - frame.width()) < 3 &&
        std::abs(bounds.height() - frame.height()) < 3)
        return {};
    // Inclusive pixels: each side's pixel edge, scaled, then back to the pixel inside.
    const double sx = header.width / frame.width(), sy = header.height / frame.height();
    const auto x = [&](double v) { return static_cast<int>(std::lround((v - frame.left()) * sx)); };
    const auto y = [&](double v) { return static_cast<int>(std::lround((v - frame.top()) * sy)); };
    return QRect(QPoint(x(bounds.left()), y(bounds.top())),
                 QPoint(x(bounds.right()) - 1, y(bounds.bottom()) - 1));
}

// Our ink box against the header's tight bounds, within a pixel on each side.
void CheckHeaderBounds(const QString& corpus) {
    int checked = 0, matched = 0;
    QStringList misses;
    const QDir dir(corpus + "/emf");
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const pixaro::Bytes bytes = ReadFile(dir.filePath(name));
        try {
            const mf::Header header = mf::ReadHeader(bytes);
            if (header.width > 4000 || header.height > 4000) continue;
            const std::optional<QRect> bounds = TightBounds(bytes, header);
            if (!bounds) continue;
            ++checked;
            const QRect ink = pixaro::test::InkBox(
                Ours(*pixaro::DecodeMetafile(bytes), QSize(header.width, header.height)));
            const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
            if (near(ink.left(), bounds->left()) && near(ink.top(), bounds->top()) &&
                near(ink.right(), bounds->right()) && near(ink.bottom(), bounds->bottom()))
                ++matched;
            else
                misses << QString("%1 (ink %2,%3-%4,%5, bounds %6,%7-%8,%9)")
                              .arg(name)
                              .arg(ink.left())
                              .arg(ink.top())
                              .arg(ink.right())
                              .arg(ink.bottom())
                              .arg(bounds->left())
                              .arg(bounds->top())
                              .arg(bounds->right())
                              .arg(bounds->bottom());
        } catch (const pixaro::Error&) {
        }
    }
    std::printf("\nInk box against tight header bounds (EMF, within 1 pixel): %d of %d\n", matched,
                checked);
    for (const QString& miss : misses) std::printf("  %s\n", qPrintable(miss));
}

struct Oracle {
    const char* folder;
    const char* prefix;
    const char* title;
};

constexpr Oracle Oracles[] = {
    {"oracle-wine-gdi-8.0", "wine-gdi:", "another GDI (main oracle)"},
    {"oracle-libreoffice-7.4", "libreoffice:", "an office suite's importer (second opinion)"},
};

const char* JudgementName(Judgement judgement) {
    return judgement == Judgement::ReferenceDiffers ? "reference differs" : "structure only";
}

void PrintComparisons(const std::vector<Comparison>& results) {
    std::printf("%-56s %9s %6s %6s %6s %6s %6s\n", "file", "structure", "ink-P", "ink-R", "edge",
                "tone", "shift");
    int reached = 0;
    double toneSum = 0;
    for (const Comparison& c : results) {
        const auto& a = c.agreement;
        if (!c.failure.isEmpty()) {
            std::printf("%-56s refused: %s\n", qPrintable(c.name), qPrintable(c.failure));
            continue;
        }
        std::printf("%-56s %9.3f %6.3f %6.3f %6.3f %6.3f %3d,%d\n", qPrintable(c.name), a.structure,
                    a.inkPrecision, a.inkRecall, a.edgeF1, a.tone, a.shift.x(), a.shift.y());
        reached += a.structure >= StructureTarget;
        toneSum += a.tone;
    }
    const auto count = static_cast<double>(results.size());
    std::printf("\nTotal: %zu comparisons, %d (%.1f%%) with structure >= %.2f; mean tone %.3f\n",
                results.size(), reached, 100 * reached / count, StructureTarget, toneSum / count);

    std::printf("\nBelow %.2f:\n", StructureTarget);
    int unexplained = 0;
    for (const Comparison& c : results) {
        if (c.failure.isEmpty() && c.agreement.structure >= StructureTarget) continue;
        const Expectation* expectation = ExpectationOf(c.name);
        unexplained += expectation == nullptr;
        std::printf("  %-54s %6.3f  %s%s%s\n", qPrintable(c.name), c.agreement.structure,
                    expectation ? JudgementName(expectation->judgement) : "UNEXPLAINED",
                    expectation ? ": " : "", expectation ? expectation->evidence : "");
    }
    std::printf("  %d unexplained\n", unexplained);
    std::printf("\nJudged on structure only (tone not expected to reach %.2f):\n", ToneTarget);
    for (const Expectation& expectation : Expectations())
        if (expectation.judgement == Judgement::StructureOnly)
            std::printf("  %-54s %s\n", expectation.name, expectation.evidence);
    std::printf("\nTone below %.2f with structure reached, not listed above:\n", ToneTarget);
    for (const Comparison& c : results) {
        const Expectation* expectation = ExpectationOf(c.name);
        if (c.failure.isEmpty() && c.agreement.structure >= StructureTarget &&
            c.agreement.tone < ToneTarget && !expectation)
            std::printf("  %-54s %6.3f\n", qPrintable(c.name), c.agreement.tone);
    }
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

    // GDI's own rules, as another GDI plays them, are the measure; the office suite's
    // importer is a second opinion; the real Windows renderings check both.
    for (const Oracle& oracle : Oracles) {
        std::vector<Comparison> results;
        const QDir oracles(corpus + "/" + oracle.folder);
        for (const QString& image : oracles.entryList({"*.png"}, QDir::Files, QDir::Name))
            results.push_back(CompareWithReference(QString(oracle.prefix) + image.chopped(4),
                                                   SourceOfOracle(corpus, image),
                                                   oracles.filePath(image), outputDir));
        std::printf("\n== Against %s ==\n", oracle.title);
        PrintComparisons(results);
    }
    std::vector<Comparison> results;
    const QDir references(corpus + "/reference-png");
    for (const QString& image : references.entryList({"*.png"}, QDir::Files, QDir::Name))
        results.push_back(CompareWithReference("gdi:" + image.chopped(4),
                                               SourceOfReference(corpus, image),
                                               references.filePath(image), outputDir));
    std::printf("\n== Against the system's own GDI ==\n");
    PrintComparisons(results);
    CheckHeaderBounds(corpus);
    CheckBitmapOnlyFiles(corpus);
    PrintTimings(corpus);
    return 0;
}
