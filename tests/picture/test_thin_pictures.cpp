// Pictures of an extreme aspect. From real files of each type, drawn into the preview box as
// the window draws them, a picture whose fit is thinner than a pixel leaves the box white, on
// screens of one and two device pixels per pixel, and draws without reading past its pixels.
// Raster pictures with a side past the toolkit's 16.16 fixed-point blits land where a plain
// stretch puts them, in any target and at any alignment.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Encode.h"
#include "metafile/MetafileWriters.h"
#include "picture/Graphic.h"
#include "picture/Picture.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

constexpr QSize PreviewBox(338, 456);
// Grey, for a GIF's palette has grey level i at index i.
const QColor Drawn(90, 90, 90);

QByteArray AsBytes(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

QImage Filled(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Drawn);
    return image;
}

// A GIF of a grey picture, as an image `left` columns into a screen that much wider; the rest
// of the screen is transparent.
QByteArray GifOf(const QImage& grey, int left = 0) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            indices.push_back(static_cast<std::uint8_t>(qGray(grey.pixel(x, y))));
    const GifFrame frame{left, 0, grey.width(), grey.height(), false, indices};
    return AsBytes(EncodeGif(left + grey.width(), grey.height(), {frame}));
}

QByteArray BmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray JpegOf(const QImage& image) { return AsBytes(EncodeJpeg(image, false)); }

// A box of 32,000 × 11 units at 1000 a inch, 3,072 × 1 pixels, filled without a pen by a
// rectangle that reaches past it on every side.
QByteArray Wmf() {
    WmfWriter writer;
    writer.Pen(PsNull, 0, 0).Select(0);
    writer.Brush(BsSolid, std::uint32_t(qGray(Drawn.rgb())) * 0x010101, 0).Select(1);
    writer.Rect(-100, -100, 32100, 111);
    return AsBytes(writer.Build(32000, 11));
}

// The grey level of a position along a long side: its place on that side, from 0 to 249.
int LevelAt(std::int64_t position, int length) { return static_cast<int>(position * 250 / length); }

// A picture one pixel across that greys with the distance along its long side.
QImage GreyRamp(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const int length = std::max(size.width(), size.height());
    for (int at = 0; at < length; ++at) {
        const int level = LevelAt(at, length);
        image.setPixel(size.width() > 1 ? QPoint(at, 0) : QPoint(0, at), qRgb(level, level, level));
    }
    return image;
}

// An enhanced metafile of 100 × 100 pixels whose one record stretches a ramp of 1 × `rows`
// over the whole frame: a bottom-up bitmap of 24 bits a pixel, one 4-byte word a row.
QByteArray EmfRamp(int rows) {
    constexpr std::uint32_t RecordBytes = 80, InfoBytes = 40, SrcCopy = 0x00CC0020;
    const auto height = static_cast<std::uint32_t>(rows);
    // clang-format off
    std::vector<std::uint32_t> record{
        0, 0, 99, 99,                                                 // bounds
        0, 0, 0, 0, 1, height,                                        // corners, source size
        RecordBytes, InfoBytes, RecordBytes + InfoBytes, 4 * height,  // where the bitmap is
        0, SrcCopy, 100, 100,                                         // colours, operation, size
        InfoBytes, 1, height, 1 | 24 << 16, 0, 4 * height, 0, 0, 0, 0};  // bitmap header
    // clang-format on
    for (int row = rows - 1; row >= 0; --row) {
        const auto level = static_cast<std::uint32_t>(LevelAt(row, rows));
        record.push_back(level | level << 8 | level << 16);
    }
    return AsBytes(EmfWriter().Add(EmrStretchDiBits, record).Build());
}

bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

class ThinPicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void fitThinnerThanAPixel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("ratio");  // device pixels per pixel
        struct Row {
            const char* label;
            const char* name;
            QByteArray file;
            QSize natural;
        };
        // JPEG has no side beyond 65,500 pixels.
        const Row rows[]{
            {"GIF 65535x1", "1.GIF", GifOf(Filled({65535, 1})), {65535, 1}},
            {"GIF 1x65535", "1.GIF", GifOf(Filled({1, 65535})), {1, 65535}},
            // As the fuzzer's find: the image starts short of column 32,768 and runs to the
            // screen's edge.
            {"GIF 65535x1, image from column 30632",
             "1.GIF",
             GifOf(Filled({65535 - 30632, 1}), 30632),
             {65535, 1}},
            {"BMP 65535x1", "1.BMP", BmpOf(Filled({65535, 1})), {65535, 1}},
            {"BMP 1x65535", "1.BMP", BmpOf(Filled({1, 65535})), {1, 65535}},
            {"JPEG 65500x1", "1.JPG", JpegOf(Filled({65500, 1})), {65500, 1}},
            {"JPEG 1x65500", "1.JPG", JpegOf(Filled({1, 65500})), {1, 65500}},
            {"WMF 3072x1", "1.WMF", Wmf(), {3072, 1}},
        };
        for (const Row& each : rows)
            for (const int ratio : {1, 2})
                QTest::addRow("%s at %dx", each.label, ratio)
                    << QString::fromLatin1(each.name) << each.file << each.natural << ratio;
    }

    void fitThinnerThanAPixel() {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QSize, natural);
        QFETCH(int, ratio);
        QTemporaryDir folder;
        QFile out(folder.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        Picture picture;
        picture.LoadFromFile(PictureFileAt(out.fileName().toStdString()));
        QCOMPARE(QSize(picture.Width(), picture.Height()), natural);

        const QImage surface = FittedSurface(picture, {PreviewBox, qreal(ratio)});
        QCOMPARE(surface.size(), PreviewBox * ratio);
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixelColor(x, y) != QColor(Qt::white))
                    QFAIL(qPrintable(QStringLiteral("%1 at %2, %3")
                                         .arg(surface.pixelColor(x, y).name())
                                         .arg(x)
                                         .arg(y)));
    }

    // A long side drawn into targets of a few pixels up to the preview's, each starting at
    // every place of the surface's 16-byte alignment: each target pixel shows the picture's
    // pixel under its centre, give or take one where it lies on an edge between two. The
    // metafile stretches its bitmap over its whole frame.
    void longSideLandsWhereTheStretchPutsIt_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSize>("ramp");  // the ramp's pixels
        QTest::addColumn<int>("length");  // of the target along the long side
        QTest::addColumn<int>("offset");  // of the target from the surface's edge
        struct Ramp {
            const char* type;
            QByteArray file;
            QSize size;
        };
        const Ramp ramps[]{
            {"GIF", GifOf(GreyRamp({65535, 1})), {65535, 1}},
            {"GIF", GifOf(GreyRamp({1, 65535})), {1, 65535}},
            {"BMP", BmpOf(GreyRamp({65535, 1})), {65535, 1}},
            {"BMP", BmpOf(GreyRamp({1, 100000})), {1, 100000}},
            {"EMF", EmfRamp(100000), {1, 100000}},
        };
        for (const Ramp& ramp : ramps)
            for (const int length : {1, 2, 3, 7, 40, 456})
                for (const int offset : {0, 1, 2, 3})
                    QTest::addRow("%s %dx%d into %d at %d", ramp.type, ramp.size.width(),
                                  ramp.size.height(), length, offset)
                        << ramp.file << QString::fromLatin1(ramp.type) << ramp.size << length
                        << offset;
    }

    void longSideLandsWhereTheStretchPutsIt() {
        QFETCH(QByteArray, file);
        QFETCH(QString, type);
        QFETCH(QSize, ramp);
        QFETCH(int, length);
        QFETCH(int, offset);
        const Bytes bytes(file.begin(), file.end());
        const std::unique_ptr<Graphic> graphic = type == "GIF"   ? DecodeGif(bytes)
                                                 : type == "BMP" ? DecodeBmp(bytes)
                                                                 : DecodeMetafile(bytes);
        const bool wide = ramp.width() > 1;
        const QRect target = wide ? QRect(offset, 1, length, 1) : QRect(1, offset, 1, length);
        const QColor background(1, 2, 3);
        QImage surface(wide ? QSize(length + 8, 3) : QSize(3, length + 8), QImage::Format_RGB32);
        surface.fill(background);
        {
            QPainter painter(&surface);
            graphic->Draw(painter, target);
        }
        const int rampLength = std::max(ramp.width(), ramp.height());
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x) {
                const QColor seen = surface.pixelColor(x, y);
                if (!target.contains(x, y)) {
                    QCOMPARE(seen, background);
                    continue;
                }
                const int along = wide ? x - target.left() : y - target.top();
                const std::int64_t under =
                    (2 * along + 1) * std::int64_t{rampLength} / (2 * length);
                const int level = LevelAt(under, rampLength);
                QVERIFY2(Near(seen, QColor(level, level, level), 1),
                         qPrintable(QStringLiteral("%1 at %2 instead of level %3")
                                        .arg(seen.name())
                                        .arg(along)
                                        .arg(level)));
            }
        }
    }
};

QTEST_MAIN(ThinPicturesTest)
#include "test_thin_pictures.moc"
