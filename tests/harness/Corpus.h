#pragma once

// The peers' public picture test files (PIXARO_CORPUS_DIR) for every suite that reads them:
// whether they are there, their manifests and files, and how close our rendering comes to a
// reference, with our rendering kept when a comparison fails.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "picture/Graphic.h"

namespace pixaro::test {

inline bool CorpusPresent() { return QFileInfo(QStringLiteral(PIXARO_CORPUS_DIR)).isDir(); }

// Skips the calling test function, all its rows when called from its _data function, when
// the corpus folder is absent. A corpus that is there but lacks a file fails the test.
#define PIXARO_SKIP_WITHOUT_CORPUS()                                               \
    do {                                                                           \
        if (!pixaro::test::CorpusPresent())                                        \
            QSKIP("the public picture test files are absent (PIXARO_CORPUS_DIR)"); \
    } while (false)

// A path inside the corpus: CorpusPath("gif/giflib/pic/porsche.gif").
inline QString CorpusPath(const QString& relative) {
    return QDir(QStringLiteral(PIXARO_CORPUS_DIR)).filePath(relative);
}

inline QString CorpusFolder(const QString& kind) { return CorpusPath(kind); }

// The rows of one corpus folder's MANIFEST.tsv as their tab-separated fields, without the
// column names, comment lines (#) and empty lines. Empty when the manifest is missing.
inline QList<QStringList> ReadManifest(const QString& kind) {
    QFile manifest(QDir(CorpusFolder(kind)).filePath(QStringLiteral("MANIFEST.tsv")));
    QList<QStringList> rows;
    if (!manifest.open(QIODevice::ReadOnly)) return rows;
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) rows.append(line.split('\t'));
    }
    return rows;
}

// A row of the picture manifests (jpeg, gif, bmp).
struct CorpusEntry {
    QString file;       // relative to the folder
    QString expect;     // good, questionable, bad, fuzz, unsupported-...
    QString reference;  // "-", picture paths separated by spaces, or raw:W:H:path
    QString original;
    QString note;
};

inline QList<CorpusEntry> ReadEntries(const QString& kind) {
    QList<CorpusEntry> entries;
    for (const QStringList& fields : ReadManifest(kind))
        if (fields.size() >= 4)
            entries.append({fields[0], fields[1], fields[2], fields[3], fields.value(4)});
    return entries;
}

inline Bytes ReadCorpusFile(const QString& kind, const QString& file) {
    QFile in(QDir(CorpusFolder(kind)).filePath(file));
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = in.readAll();
    return Bytes(data.begin(), data.end());
}

// A reference picture as RGBA8888: a picture file, or raw:W:H:path of raw RGBA bytes.
inline QImage ReadReference(const QString& kind, const QString& reference) {
    if (reference.startsWith(QStringLiteral("raw:"))) {
        const QStringList parts = reference.split(':');
        if (parts.size() != 4) return {};
        const int width = parts[1].toInt();
        const int height = parts[2].toInt();
        QFile in(QDir(CorpusFolder(kind)).filePath(parts[3]));
        if (!in.open(QIODevice::ReadOnly)) return {};
        const QByteArray data = in.readAll();
        if (data.size() != qsizetype{width} * height * 4) return {};
        QImage image(width, height, QImage::Format_RGBA8888);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data.constData() + qsizetype{y} * width * 4,
                        static_cast<std::size_t>(width) * 4);
        return image;
    }
    return QImage(QDir(CorpusFolder(kind)).filePath(reference))
        .convertToFormat(QImage::Format_RGBA8888);
}

// The picture drawn at its natural size onto a transparent surface, as RGBA8888.
inline QImage RenderNatural(const Graphic& graphic) {
    QImage surface(graphic.Width(), graphic.Height(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        QPainter painter(&surface);
        graphic.Draw(painter, surface.rect());
    }
    return surface.convertToFormat(QImage::Format_RGBA8888);
}

// Decodes with `decode` and renders at natural size; the error message when either fails.
template <typename Decoder>
std::optional<std::string> DecodeAndRender(Decoder decode, Bytes file, QImage* rendered) {
    try {
        const auto graphic = decode(std::move(file));
        const QImage image = RenderNatural(*graphic);
        if (rendered) *rendered = image;
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// Which channels a comparison weighs. Rgb: colour only, and a reference pixel with alpha 0
// carries no colour and is skipped. Rgba: alpha too, and pixels with alpha 0 in both count
// as equal whatever their colour.
enum class Channels { Rgb, Rgba };

struct ImageDifference {
    int max = -1;           // largest difference of one channel; -1 when the sizes differ
    double meanGrey = 1.0;  // mean difference of grey levels, from 0 to 1
};

// Pixel by pixel, without alignment: for renderings that should match exactly or nearly.
inline ImageDifference PixelDifference(const QImage& ours, const QImage& reference,
                                       Channels channels) {
    if (ours.size() != reference.size()) return {};
    const QImage a = ours.convertToFormat(QImage::Format_RGBA8888);
    // Straight alpha keeps the colour under transparent reference pixels.
    const QImage b = reference.convertToFormat(QImage::Format_RGBA8888);
    const QImage greyA = ours.convertToFormat(QImage::Format_RGB32);
    const QImage greyB = reference.convertToFormat(QImage::Format_RGB32);
    const bool withAlpha = channels == Channels::Rgba;
    ImageDifference difference{0, 0.0};
    double greySum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        const auto* ga = reinterpret_cast<const QRgb*>(greyA.constScanLine(y));
        const auto* gb = reinterpret_cast<const QRgb*>(greyB.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            greySum += std::abs(qGray(ga[x]) - qGray(gb[x]));
            const uchar* p = pa + 4 * x;
            const uchar* q = pb + 4 * x;
            if (withAlpha ? p[3] == 0 && q[3] == 0 : q[3] == 0) continue;
            for (int c = 0; c < (withAlpha ? 4 : 3); ++c)
                difference.max = std::max(difference.max, std::abs(int{p[c]} - int{q[c]}));
        }
    }
    if (!a.isNull()) difference.meanGrey = greySum / (255.0 * a.width() * a.height());
    return difference;
}

// Saves our rendering beside the test's executable, in "<test>-rendered/" under `name` with
// its folders flattened, and says where, for the failure message.
inline QString KeepRendering(const QString& name, const QImage& ours) {
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString subfolder = QCoreApplication::applicationName() + QStringLiteral("-rendered");
    folder.mkpath(subfolder);
    QString file = name;
    file.replace(u'/', u'_');
    const QString path = folder.filePath(subfolder + u'/' + file + QStringLiteral(".png"));
    return ours.save(path) ? QStringLiteral("our rendering: ") + path
                           : QStringLiteral("our rendering could not be saved to ") + path;
}

}  // namespace pixaro::test
