#pragma once

// Content folders written by a test, and pictures that fail in the ways the loaders meet.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <string>

#include "base/Error.h"
#include "picture/Picture.h"

namespace pixaro::test {

// A content folder in a temporary directory, or in a folder of that name within it (a
// path as a recipient's may be), filled by the test.
class ContentFolder {
  public:
    explicit ContentFolder(const QString& name = {})
        : root_(name.isEmpty() ? dir_.path() : dir_.filePath(name)) {
        QDir(root_).mkpath(QStringLiteral("Bilder"));
    }
    std::string Folder() const { return root_.toStdString() + "/"; }
    QString Path(const QString& relative) const { return root_ + u'/' + relative; }
    std::string StdPath(const QString& relative) const { return Path(relative).toStdString(); }

    // A picture of one colour, written in the format its extension names.
    void Picture(const QString& relative, QSize size, QColor color) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        Save(relative, image);
    }
    void Save(const QString& relative, const QImage& image) const {
        const QString format = QFileInfo(relative).suffix().toUpper();
        QVERIFY2(image.save(Path(relative), format.toLatin1().constData()), qPrintable(relative));
    }
    void Bytes(const QString& relative, const QByteArray& bytes) const {
        QFile file(Path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void Remove(const QString& relative) const { QVERIFY(QFile::remove(Path(relative))); }

  private:
    QTemporaryDir dir_;
    QString root_;
};

// The error message a picture file gives when loaded and drawn.
inline QString LoadError(const std::string& path) {
    try {
        pixaro::Picture picture;
        picture.LoadFromFile(PictureFileAt(path));
        QImage surface(16, 16, QImage::Format_RGB32);
        QPainter painter(&surface);
        picture.graphic()->Draw(painter, surface.rect());
    } catch (const Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// `image` as a progressive JPEG; empty where it cannot be written.
inline QByteArray ProgressiveJpeg(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(true);
    return writer.write(image) ? buffer.data() : QByteArray();
}

// A progressive JPEG whose first scan is no valid progression: its header reads fine,
// decoding it fails.
inline QByteArray JpegDamagedAfterHeader() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes = ProgressiveJpeg(image);
    const qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0) return {};
    // SOS: marker, length (2), component count n, 2n selectors, then Ss, Se, Ah/Al.
    const int components = static_cast<unsigned char>(bytes[sos + 4]);
    bytes[sos + 5 + 2 * components + 1] = 63;  // a DC scan with a spectral end
    return bytes;
}

// A large progressive grey JPEG whose second scan is no valid progression. The preview
// needs only the first scan's DC coefficients and draws; the full decode fails.
inline QByteArray JpegDamagedInSecondScan(QSize size) {
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        std::fill_n(image.scanLine(y), size.width(), static_cast<uchar>(y * 255 / size.height()));
    QByteArray bytes = ProgressiveJpeg(image);
    const qsizetype first = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype second = bytes.indexOf(QByteArray("\xFF\xDA", 2), first + 2);
    if (first < 0 || second < 0) return {};
    const int components = static_cast<unsigned char>(bytes[second + 4]);
    bytes[second + 5 + 2 * components] = 63;  // spectral start beyond its end
    bytes[second + 5 + 2 * components + 1] = 1;
    return bytes;
}

// Whether every pixel of the area has the colour.
inline bool AllPixels(const QImage& image, const QRect& area, QColor color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != color) return false;
    return true;
}

}  // namespace pixaro::test
