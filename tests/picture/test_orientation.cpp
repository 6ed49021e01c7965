// EXIF orientation: read from the header, applied when drawn, in the shown size.
#include <QPainter>
#include <QTest>
#include <QTransform>

#include "Encode.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"
#include "picture/Orientation.h"

using namespace pixaro;
using namespace pixaro::test;

// Checks EXIF orientation in two stages: first the reader alone, on hand-built payloads, then the
// whole way from JPEG bytes through decoding to drawn pixels. Each test takes its rows from the
// `_data` slot of the same name, which Qt Test runs just before it. The drawing tests get stricter
// and then looser: corner colours for all eight values, exact pixels against Qt's own turn, and a
// tolerant comparison with files encoded separately. Any result other than the stored value means
// that the reader must fall back to 1, the upright case.
class OrientationTest : public QObject {
    Q_OBJECT

  private slots:
    void tagIsRead_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("expected");
        // The QByteArray constructor copies the payload, so a row stays valid after the temporary
        // or the locally changed block it was built from is gone.
        const auto row = [](const char* name, const Bytes& payload, int expected) {
            QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(payload.data()),
                                              static_cast<qsizetype>(payload.size()))
                                << expected;
        };
        for (int value = 1; value <= 8; ++value) {
            row(qPrintable(QStringLiteral("Intel %1").arg(value)),
                ExifWithOrientation(value, false), value);
            row(qPrintable(QStringLiteral("Motorola %1").arg(value)),
                ExifWithOrientation(value, true), value);
        }
        // The valid range is 1 to 8. The values just outside it, 0 and 9, must read as 1 and not
        // reach the drawing code.
        row("value 0", ExifWithOrientation(0, false), 1);
        row("value 9", ExifWithOrientation(9, true), 1);
        // The damaged blocks start from orientation 6, not 1, so that a reader that ignores the
        // damage returns 6 and fails the row.
        Bytes cut = ExifWithOrientation(6, false);
        cut.resize(cut.size() - 10);
        row("cut inside the tag", cut, 1);
        Bytes wrongOrder = ExifWithOrientation(6, false);
        // The signature takes bytes 0 to 5, so byte 6 is the first of the two letters that give
        // the byte order.
        wrongOrder[6] = 'X';
        row("unknown byte order", wrongOrder, 1);
        Bytes wrongMagic = ExifWithOrientation(6, true);
        // In Motorola order the number 42 is stored as 0, 42 in bytes 8 and 9, so this changes its
        // low byte.
        wrongMagic[9] = 43;
        row("not 42", wrongMagic, 1);
        Bytes farDirectory = ExifWithOrientation(6, true);
        // Byte 10 is the highest byte of the big-endian directory offset, so the offset becomes at
        // least 0x7F000000, far past the end.
        farDirectory[10] = 0x7F;
        row("directory beyond the block", farDirectory, 1);
        Bytes manyEntries = ExifWithOrientation(6, false);
        // Bytes 14 and 15 hold the entry count, now 65535. The reader must stop at the tag when it
        // finds it, and not reject the block for its count.
        manyEntries[14] = 0xFF;
        manyEntries[15] = 0xFF;
        row("more entries than the block holds, tag found first", manyEntries, 6);
        Bytes longType = ExifWithOrientation(6, false);
        // The directory starts at 14, its count takes 2 bytes and the first entry 12, so the
        // orientation entry starts at 28. Its type field is at 30, where 4 means a 32-bit long
        // instead of the expected short.
        longType[14 + 2 + 12 + 2] = 4;
        row("orientation as a long", longType, 1);
        Bytes twoValues = ExifWithOrientation(6, false);
        // The value count follows the tag and the type, two bytes each, so its low byte is at 32.
        twoValues[14 + 2 + 12 + 4] = 2;
        row("two values", twoValues, 1);
        Bytes notExif = ExifWithOrientation(6, false);
        notExif[0] = 'e';
        row("no EXIF signature", notExif, 1);
        row("empty", Bytes{}, 1);
    }
    void tagIsRead() {
        QFETCH(QByteArray, payload);
        QFETCH(int, expected);
        const ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(payload.constData()),
                             static_cast<std::size_t>(payload.size()));
        QCOMPARE(static_cast<int>(ExifOrientation(bytes)), expected);
    }

    // Where the stored corners show, as the EXIF standard describes each value; the shown
    // size trades sides for 5 to 8.
    void pictureShowsUpright_data() {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::newRow(qPrintable(QString::number(orientation))) << orientation;
    }
    void pictureShowsUpright() {
        QFETCH(int, orientation);
        // The sides differ so that a forgotten swap shows in the size: orientation 6 must give 32
        // × 64.
        const auto graphic = DecodeJpeg(OrientedJpeg(QSize(64, 32), orientation));
        const QSize shown = orientation >= 5 ? QSize(32, 64) : QSize(64, 32);
        QCOMPARE(QSize(graphic->Width(), graphic->Height()), shown);
        const QImage natural = RenderNatural(*graphic);
        QCOMPARE(natural.size(), shown);
        // Stretched to twice the size, as in a box: the same corners.
        QImage doubled(shown * 2, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels. The fill makes any area that Draw leaves out the
        // same on each run.
        doubled.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels of `doubled` are read below.
            QPainter painter(&doubled);
            graphic->Draw(painter, doubled.rect());
        }
        const std::array<QRgb, 4> corners = ShownCorners(orientation);
        for (int corner = 0; corner < 4; ++corner) {
            QVERIFY2(NearColour(CornerColour(natural, natural.rect(), corner), corners[corner]),
                     qPrintable(QStringLiteral("corner %1").arg(corner)));
            QVERIFY2(NearColour(CornerColour(doubled, doubled.rect(), corner), corners[corner]),
                     qPrintable(QStringLiteral("corner %1 stretched").arg(corner)));
        }
    }

    // At natural size the turned drawing is the stored pixels moved, not resampled: equal to
    // the toolkit's own turn of the untagged decode, pixel for pixel, also in odd sizes.
    void naturalSizeMovesPixelsExactly_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QTransform>("turn");  // the toolkit's turn of the stored pixels
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorY");
        QTest::newRow("2") << 2 << QTransform() << true << false;
        QTest::newRow("3") << 3 << QTransform() << true << true;
        QTest::newRow("4") << 4 << QTransform() << false << true;
        // Turn first, then mirror. A stored pixel (x, y) of a picture of height h goes to (h-1-y,
        // x) by the clockwise turn, and the horizontal mirror then brings it to (y, x): the sides
        // are exchanged about the main diagonal.
        QTest::newRow("5") << 5 << QTransform().rotate(90) << true << false;
        QTest::newRow("6") << 6 << QTransform().rotate(90) << false << false;
        QTest::newRow("7") << 7 << QTransform().rotate(90) << false << true;
        QTest::newRow("8") << 8 << QTransform().rotate(270) << false << false;
    }
    void naturalSizeMovesPixelsExactly() {
        QFETCH(int, orientation);
        QFETCH(QTransform, turn);
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorY);
        // Neither side is a multiple of 8 (37 = 4 × 8 + 5, 23 = 2 × 8 + 7), so the last JPEG
        // blocks are only partly shown. Turning with the padded size instead of the real one would
        // shift the picture.
        const QImage stored = PhotoLikeImage(37, 23);
        const Bytes plain = EncodeJpeg(stored, false, 90);
        // Both pictures are decoded from the same encoded bytes, so the loss from JPEG is equal on
        // both sides and a difference of 0 can be demanded.
        const QImage untagged = RenderNatural(*DecodeJpeg(plain));
        const QImage expected = untagged.transformed(turn).mirrored(mirrorX, mirrorY);
        const QImage shown = RenderNatural(
            *DecodeJpeg(InsertJpegMarker(plain, 0xE1, ExifWithOrientation(orientation, false))));
        QCOMPARE(PixelDifference(shown, expected, Channels::Rgba).max, 0);
    }

    // The public test files: each turned picture shows as the plain one.
    void corpusFilesShowUpright_data() {
        PIXARO_SKIP_WITHOUT_CORPUS();
        QTest::addColumn<QString>("file");
        for (int value = 2; value <= 8; ++value)
            QTest::newRow(qPrintable(QString::number(value)))
                << QStringLiteral("pillow/hopper_orientation_%1.jpg").arg(value);
    }
    void corpusFilesShowUpright() {
        QFETCH(QString, file);
        QImage plain;
        QImage turned;
        QVERIFY(!DecodeAndRender(
            DecodeJpeg, ReadCorpusFile(QStringLiteral("jpeg"), QStringLiteral("pillow/hopper.jpg")),
            &plain));
        QVERIFY(
            !DecodeAndRender(DecodeJpeg, ReadCorpusFile(QStringLiteral("jpeg"), file), &turned));
        const ImageDifference difference = PixelDifference(turned, plain, Channels::Rgb);
        // A negative maximum stands for different sizes. This must be checked before the mean is
        // used, and QVERIFY2 leaves the test here if it fails.
        QVERIFY2(difference.max >= 0, "sizes differ");
        // The files were encoded anew after turning: compare like a viewer's eye, not bitwise.
        if (difference.meanGrey > 0.02)
            QFAIL(qPrintable(QStringLiteral("mean grey difference %1; ").arg(difference.meanGrey) +
                             KeepRendering(file, turned)));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it, or its meta-object would be missing.
QTEST_MAIN(OrientationTest)
#include "test_orientation.moc"
