#pragma once

// Reading the public picture test files (MANIFEST.tsv of one corpus folder) and rendering
// a decoded picture for comparison with a reference.
#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "picture/Graphic.h"

namespace pixaro::test {

struct CorpusEntry {
    QString file;       // relative to the folder
    QString expect;     // good, questionable, bad, fuzz, unsupported-...
    QString reference;  // "-", a picture path or raw:W:H:path
    QString original;
    QString note;
};

inline QString CorpusFolder(const QString& kind) {
    return QDir(QStringLiteral(PIXARO_CORPUS_DIR)).filePath(kind);
}

// Empty when the folder or its manifest is missing.
inline QList<CorpusEntry> ReadManifest(const QString& kind) {
    QFile manifest(QDir(CorpusFolder(kind)).filePath(QStringLiteral("MANIFEST.tsv")));
    QList<CorpusEntry> entries;
    if (!manifest.open(QIODevice::ReadOnly)) return entries;
    const QStringList lines = QString::fromUtf8(manifest.readAll()).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        if (fields.size() < 4) continue;
        entries.append({fields[0], fields[1], fields[2], fields[3], fields.value(4)});
    }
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

// Largest difference of a colour channel; pixels with alpha 0 in both count as equal
// whatever their colour. Returns -1 for different sizes.
inline int MaxDifference(const QImage& actual, const QImage& expected, bool withAlpha) {
    if (actual.size() != expected.size()) return -1;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const uchar* a = actual.constScanLine(y);
        const uchar* e = expected.constScanLine(y);
        for (int x = 0; x < actual.width() * 4; x += 4) {
            if (withAlpha && a[x + 3] == 0 && e[x + 3] == 0) continue;
            for (int c = 0; c < (withAlpha ? 4 : 3); ++c)
                worst = std::max(worst, std::abs(int{a[x + c]} - int{e[x + c]}));
        }
    }
    return worst;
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

}  // namespace pixaro::test
