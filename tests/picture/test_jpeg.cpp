// JPEG pictures through libjpeg: the public test files and the behaviours around them.
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <map>

#include <jerror.h>
#include <jpeglib.h>

#include "Encode.h"
#include "base/Error.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"
#include "picture/PixelBuffer.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

const QString Kind = QStringLiteral("jpeg");

// Decoders differ by a few levels (inverse DCT and upsampling variants).
constexpr int Tolerance = 3;

std::string JpegMessage(int code) { return "JPEG-Fehlernr. " + std::to_string(code); }

// Files whose class in the manifest does not match what this decoder rightly does.
struct Exception {
    int expectedCode;  // the error expected instead; 0: decodes and matches its reference
    const char* reason;
};
const std::map<QString, Exception>& Exceptions() {
    static const Exception dnl{JERR_EMPTY_IMAGE,
                               "the height comes in a DNL marker, which libjpeg-turbo 2.1 refuses"};
    static const Exception truncated{0,
                                     "warnings are not errors: a cut file shows what it holds, "
                                     "libjpeg fills the rest"};
    static const std::map<QString, Exception> exceptions{
        {QStringLiteral("jpegsuite/baseline/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/extended_arithmetic/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/extended_huffman/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/progressive_arithmetic/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("jpegsuite/progressive_huffman/32x32x8_dnl.jpg"), dnl},
        {QStringLiteral("wuffs/peacock.default.truncated.jpeg"), truncated},
        {QStringLiteral("wuffs/peacock.progressive.truncated.jpeg"), truncated},
        {QStringLiteral("pillow/truncated_jpeg.jpg"), truncated},
    };
    return exceptions;
}

// Peak signal-to-noise ratio of two RGBA8888 pictures of one size, over RGB or luma.
double Psnr(const QImage& a, const QImage& b, bool lumaOnly) {
    double squares = 0;
    qint64 samples = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; x += 4) {
            if (lumaOnly) {
                const double d = 0.299 * (p[x] - q[x]) + 0.587 * (p[x + 1] - q[x + 1]) +
                                 0.114 * (p[x + 2] - q[x + 2]);
                squares += d * d;
                ++samples;
                continue;
            }
            for (int c = 0; c < 3; ++c, ++samples) squares += std::pow(p[x + c] - q[x + c], 2);
        }
    }
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / squares);
}

void AddCorpusRows(const QStringList& classes) {
    PIXARO_SKIP_WITHOUT_CORPUS();
    const QList<CorpusEntry> entries = ReadEntries(Kind);
    QVERIFY(!entries.isEmpty());
    QTest::addColumn<CorpusEntry>("entry");
    for (const CorpusEntry& entry : entries)
        if (classes.contains(entry.expect)) QTest::newRow(qPrintable(entry.file)) << entry;
}

// Offset of the marker FF `code` at or after `from`, or -1.
qsizetype FindMarker(const Bytes& file, std::uint8_t code, qsizetype from) {
    for (auto i = static_cast<std::size_t>(from); i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code) return static_cast<qsizetype>(i);
    return -1;
}

QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

}  // namespace

Q_DECLARE_METATYPE(pixaro::test::CorpusEntry)

class JpegPictureTest : public QObject {
    Q_OBJECT

  private slots:
    void goodFilesDecode_data() { AddCorpusRows({QStringLiteral("good")}); }
    void goodFilesDecode() {
        QFETCH(CorpusEntry, entry);
        QImage rendered;
        const auto failure =
            DecodeAndRender(DecodeJpeg, ReadCorpusFile(Kind, entry.file), &rendered);
        const auto exception = Exceptions().find(entry.file);
        if (exception != Exceptions().end() && exception->second.expectedCode != 0) {
            QCOMPARE(failure.value_or("decoded"), JpegMessage(exception->second.expectedCode));
            return;
        }
        QVERIFY2(!failure, failure.value_or("").c_str());
        QCOMPARE(rendered.hasAlphaChannel() ? rendered.pixel(0, 0) >> 24 : 0xFFu, 0xFFu);
        if (entry.reference != QStringLiteral("-")) {
            const QImage reference = ReadReference(Kind, entry.reference);
            QVERIFY(!reference.isNull());
            const int difference = Compare(rendered, reference, Channels::Rgb).max;
            if (difference < 0 || difference > Tolerance)
                QFAIL(qPrintable(QStringLiteral("differs by %1; ").arg(difference) +
                                 KeepRendering(entry.file, rendered)));
        }
        if (entry.original != QStringLiteral("-")) {
            const QImage original = ReadReference(Kind, entry.original);
            QCOMPARE(original.size(), rendered.size());
            const bool lumaOnly = entry.note.contains(QStringLiteral("luma"));
            QVERIFY2(Psnr(rendered, original, lumaOnly) > 25,
                     qPrintable(QString::number(Psnr(rendered, original, lumaOnly))));
        }
    }

    // Damaged files fail with libjpeg's error number; unsupported processes with theirs.
    void refusedFilesFail_data() {
        AddCorpusRows({QStringLiteral("bad"), QStringLiteral("unsupported-12bit"),
                       QStringLiteral("unsupported-lossless"),
                       QStringLiteral("unsupported-jpeg-ls")});
    }
    void refusedFilesFail() {
        QFETCH(CorpusEntry, entry);
        QImage rendered;
        const auto failure =
            DecodeAndRender(DecodeJpeg, ReadCorpusFile(Kind, entry.file), &rendered);
        const auto exception = Exceptions().find(entry.file);
        if (exception != Exceptions().end() && exception->second.expectedCode == 0) {
            QVERIFY2(!failure, failure.value_or("").c_str());
            if (entry.reference == QStringLiteral("-")) return;
            const int difference =
                Compare(rendered, ReadReference(Kind, entry.reference), Channels::Rgb).max;
            if (difference < 0 || difference > Tolerance)
                QFAIL(qPrintable(QString::number(difference) + "; " +
                                 KeepRendering(entry.file, rendered)));
            return;
        }
        QVERIFY2(failure, "decoded");
        static const std::map<QString, int> codeOfClass{
            {QStringLiteral("unsupported-12bit"), JERR_BAD_PRECISION},
            {QStringLiteral("unsupported-lossless"), JERR_SOF_UNSUPPORTED},
            {QStringLiteral("unsupported-jpeg-ls"), JERR_UNKNOWN_MARKER}};
        const auto code = codeOfClass.find(entry.expect);
        if (code != codeOfClass.end())
            QCOMPARE(*failure, JpegMessage(code->second));
        else
            QVERIFY2(QRegularExpression(QStringLiteral("^JPEG-Fehlernr\\. \\d+$"))
                         .match(QString::fromStdString(*failure))
                         .hasMatch(),
                     failure->c_str());
    }

    // Fuzzed and doubtful files may go either way, but end with a picture or a JPEG error.
    void otherFilesEnd_data() {
        AddCorpusRows({QStringLiteral("fuzz"), QStringLiteral("questionable")});
    }
    void otherFilesEnd() {
        QFETCH(CorpusEntry, entry);
        const auto failure = DecodeAndRender(DecodeJpeg, ReadCorpusFile(Kind, entry.file), nullptr);
        if (failure)
            QVERIFY2(
                failure->starts_with("JPEG-Fehlernr. ") || failure->starts_with("Bild ist zu groß"),
                failure->c_str());
    }

    // Loading parses the header only: a file damaged after it loads with its size and fails
    // when drawn, every time.
    void damageAfterHeaderFailsWhenDrawn() {
        Bytes file = EncodeJpeg(Gradient(64, 48), true);
        const qsizetype firstScan = FindMarker(file, 0xDA, 2);
        const qsizetype secondScan = FindMarker(file, 0xDA, firstScan + 2);
        QVERIFY(firstScan > 0 && secondScan > 0);
        // Spectral selection start beyond its end: an impossible progression.
        const auto spectralStart =
            static_cast<std::size_t>(secondScan + 4 + 1 + 2 * file[secondScan + 4]);
        file[spectralStart] = 63;
        file[spectralStart + 1] = 1;
        const auto graphic = DecodeJpeg(std::move(file));
        QCOMPARE(graphic->Width(), 64);
        QCOMPARE(graphic->Height(), 48);
        QImage surface(32, 32, QImage::Format_RGB32);
        QPainter painter(&surface);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                graphic->Draw(painter, surface.rect());
                QFAIL("drawn");
            } catch (const Error& error) {
                QCOMPARE(std::string(error.what()), JpegMessage(JERR_BAD_PROGRESSION));
            }
        }
    }

    // Warnings are not errors: a cut file shows its decoded top, libjpeg fills the rest.
    void truncatedFileShowsDecodedPart() {
        const QImage picture = Gradient(256, 256);
        const Bytes whole = EncodeJpeg(picture, false, 95);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<qsizetype>(whole.size() / 2));
        QImage full;
        QImage partial;
        QVERIFY(!DecodeAndRender(DecodeJpeg, whole, &full));
        QVERIFY(!DecodeAndRender(DecodeJpeg, cut, &partial));
        QCOMPARE(Compare(partial.copy(0, 0, 256, 64), full.copy(0, 0, 256, 64), Channels::Rgb).max,
                 0);
        QVERIFY(
            Compare(partial.copy(0, 192, 256, 64), full.copy(0, 192, 256, 64), Channels::Rgb).max >
            16);
    }

    void headerSizeBeyondBudgetIsRefused_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("20000 x 20000")
            << 20000 << 20000 << QStringLiteral("Bild ist zu groß (20000 × 20000)");
        QTest::newRow("65500 x 4100")
            << 65500 << 4100 << QStringLiteral("Bild ist zu groß (65500 × 4100)");
        QTest::newRow("16384 x 16384 is the limit") << 16384 << 16384 << QString();
    }
    void headerSizeBeyondBudgetIsRefused() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, message);
        Bytes file = EncodeJpeg(Gradient(16, 16), false);
        SetJpegFrameSize(file, width, height);
        try {
            const auto graphic = DecodeJpeg(std::move(file));
            QVERIFY2(message.isEmpty(), "loaded");
            QCOMPARE(graphic->Width(), width);
        } catch (const Error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void notAJpegFailsAtLoad_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::newRow("empty") << QByteArray() << int{JERR_INPUT_EMPTY};
        QTest::newRow("text") << QByteArray("Hallo") << int{JERR_NO_SOI};
        QTest::newRow("start of image only") << QByteArray("\xFF\xD8", 2) << int{JERR_NO_IMAGE};
    }
    void notAJpegFailsAtLoad() {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        try {
            DecodeJpeg(Bytes(content.begin(), content.end()));
            QFAIL("loaded");
        } catch (const Error& error) {
            QCOMPARE(std::string(error.what()), JpegMessage(code));
        }
    }

    // The memory of a dropped picture serves the next one of the same or a smaller size.
    void pixelMemoryIsRecycled() {
        DropSparePixels();
        const uchar* first = nullptr;
        {
            QImage large = AllocatePixels(1200, 900, QImage::Format_RGB32);
            large.fill(0xFFABCDEF);
            first = large.constBits();
        }
        {
            const QImage smaller = AllocatePixels(900, 900, QImage::Format_RGB32);
            QCOMPARE(smaller.constBits(), first);
            const QImage second = AllocatePixels(900, 900, QImage::Format_RGB32);
            QVERIFY(second.constBits() != first);
        }
        // Recycled memory asked for cleared reads as zeros, like fresh memory.
        const QImage cleared =
            AllocateClearedPixels(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(cleared.constBits(), first);
        QImage zeros(1000, 1000, QImage::Format_ARGB32_Premultiplied);
        zeros.fill(0);
        QCOMPARE(cleared, zeros);
        DropSparePixels();
    }
};

QTEST_MAIN(JpegPictureTest)
#include "test_jpeg.moc"
