// GIF pictures through giflib: the first image on a transparent logical screen.
#include <gif_lib.h>

#include <QPainter>
#include <QTest>
#include <map>
#include <set>

#include "Encode.h"
#include "base/Error.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"
#include "picture/RasterGraphic.h"

using namespace pixaro;
using namespace pixaro::test;

namespace {

// Checks the GIF decoder against a corpus of real files and against small GIFs that the cases
// encode themselves, some with single bytes patched afterwards. The class of a corpus entry
// decides which test takes it as a row, and the exceptions table overrides the verdict for the
// files it names. Corpus cases decode and render in one step, then judge the failure text or the
// pixels. The built cases depend on fixed byte offsets in what EncodeGif writes and on a palette
// in which index n is the grey n.
const QString Kind = QStringLiteral("gif");

// Files whose class in the manifest does not match what this decoder rightly does.
struct Exception {
    std::string failure;  // the message expected instead; empty: decodes
    // Set where the reference shows something else on purpose. The good-file test then demands
    // equal sizes and at least one differing pixel, so an entry that has become needless makes the
    // test fail.
    bool differsFromReference;
    const char* reason;
};
// The map is a function-local static, built at the first call and kept until the program ends. The
// pointers that ExceptionFor hands out therefore stay valid.
const std::map<QString, Exception>& Exceptions() {
    // The expected text is taken from giflib at run time, so it follows the wording of the library
    // that the test is linked with.
    static const auto giflibRefuses = [] {
        return Exception{GifErrorString(D_GIF_ERR_READ_FAILED), false,
                         "giflib 5.2 refuses an LZW minimum code size above 8 (here 11)"};
    };
    static const Exception combined{"", true,
                                    "the reference combines several zero-delay images; only the "
                                    "first image is shown"};
    static const std::map<QString, Exception> exceptions{
        {QStringLiteral("pygif-test-suite/images-combine.gif"), combined},
        {QStringLiteral("pygif-test-suite/images-overlap.gif"), combined},
        {QStringLiteral("pygif-test-suite/high-color.gif"), combined},
        {QStringLiteral("pygif-test-suite/dispose-restore-previous.gif"),
         {"", true, "suspect reference: the image data decodes to index 0 everywhere"}},
        {QStringLiteral("pygif-test-suite/max-codes.gif"), giflibRefuses()},
        {QStringLiteral("pillow/issue_2811.gif"), giflibRefuses()},
        {QStringLiteral("pygif-test-suite/plain-text.gif"),
         {"", false, "the image after the plain-text extension is shown, the text is not drawn"}},
        {QStringLiteral("image-gif/crashtest/issue-117-out-of-range.gif"),
         {"", false, "a crash regression: its first image reaches past the screen and is clipped"}},
    };
    return exceptions;
}

// Null means that the manifest's class holds for this file.
const Exception* ExceptionFor(const QString& file) {
    const auto found = Exceptions().find(file);
    return found == Exceptions().end() ? nullptr : &found->second;
}

// What a refused GIF may say: giflib's texts, ours for what giflib has no text for, and
// the decode budget.
bool IsGifMessage(const std::string& message) {
    // The set is built once, from what giflib returns for the codes 1 to 999. Its encoder codes
    // start at 1 and its decoder codes above 100, and GifErrorString gives null for the numbers
    // between and after them, which are passed over.
    static const std::set<std::string> texts = [] {
        std::set<std::string> all{"Invalid GIF screen size", "GIF data is damaged"};
        for (int code = 1; code < 1000; ++code)
            if (const char* text = GifErrorString(code)) all.insert(text);
        return all;
    }();
    // The budget message goes on with the picture's size, as in "(65535 × 65535)", so only its
    // beginning can be compared.
    return texts.contains(message) || message.starts_with("Bild ist zu groß (");
}

void AddCorpusRows(const QStringList& classes) {
    PIXARO_SKIP_WITHOUT_CORPUS();
    // An empty list fails here. Without this check a corpus that lists no GIFs would give tests
    // without rows, which say nothing about the decoder.
    const QList<CorpusEntry> entries = ReadEntries(Kind);
    QVERIFY(!entries.isEmpty());
    QTest::addColumn<CorpusEntry>("entry");
    for (const CorpusEntry& entry : entries)
        if (classes.contains(entry.expect)) QTest::newRow(qPrintable(entry.file)) << entry;
}

// Folds success and failure into one string so that a single comparison covers both. "decoded"
// stands for success, and the null pointer says that the rendered image is not wanted.
std::string FailureOf(const Bytes& file) {
    return DecodeAndRender(DecodeGif, file, nullptr).value_or("decoded");
}

// Alpha and colours are all 0. This is what a fully transparent pixel gives once a rendering has
// been converted to ARGB32.
constexpr QRgb Transparent = 0;

}  // namespace

Q_DECLARE_METATYPE(pixaro::test::CorpusEntry)

class GifPictureTest : public QObject {
    Q_OBJECT

  private slots:
    void goodFilesDecode_data() { AddCorpusRows({QStringLiteral("good")}); }
    void goodFilesDecode() {
        QFETCH(CorpusEntry, entry);
        const Exception* exception = ExceptionFor(entry.file);
        QImage rendered;
        const auto failure =
            DecodeAndRender(DecodeGif, ReadCorpusFile(Kind, entry.file), &rendered);
        // An expected failure has to match word for word. If the file decodes after all, "decoded"
        // is compared with the message and the test fails, so the entry cannot outlive its cause
        // unnoticed.
        if (exception && !exception->failure.empty()) {
            QCOMPARE(QString::fromStdString(failure.value_or("decoded")),
                     QString::fromStdString(exception->failure));
            return;
        }
        QVERIFY2(!failure, failure.value_or("").c_str());
        // A dash in the manifest means that there is no reference picture; decoding without an
        // error is then enough.
        if (entry.reference == QStringLiteral("-")) return;
        const QImage reference = ReadReference(Kind, entry.reference);
        QVERIFY(!reference.isNull());
        const int difference = PixelDifference(rendered, reference, Channels::Rgba).max;
        if (exception && exception->differsFromReference) {
            // The sizes are compared first, so that a picture of the wrong size cannot pass as the
            // difference that the exception announces.
            QCOMPARE(rendered.size(), reference.size());
            QVERIFY2(difference != 0, "matches now: drop the exception");
            return;
        }
        // No tolerance is given, because GIF compression is lossless and a right decode gives the
        // palette colours exactly.
        if (difference != 0)
            QFAIL(qPrintable(QStringLiteral("differs by %1; ").arg(difference) +
                             KeepRendering(entry.file, rendered)));
    }

    void badFilesFail_data() { AddCorpusRows({QStringLiteral("bad")}); }
    void badFilesFail() {
        QFETCH(CorpusEntry, entry);
        const std::string failure = FailureOf(ReadCorpusFile(Kind, entry.file));
        // For a file of the bad class, having an entry at all means that it must decode. The
        // entry's failure text is not looked at here.
        if (ExceptionFor(entry.file)) {
            QCOMPARE(QString::fromStdString(failure), QStringLiteral("decoded"));
            return;
        }
        QVERIFY2(IsGifMessage(failure), failure.c_str());
    }

    void questionableFilesEnd_data() { AddCorpusRows({QStringLiteral("questionable")}); }
    void questionableFilesEnd() {
        QFETCH(CorpusEntry, entry);
        const std::string failure = FailureOf(ReadCorpusFile(Kind, entry.file));
        QVERIFY2(failure == "decoded" || IsGifMessage(failure), failure.c_str());
    }

    // The first image at its offset; its transparent index, what it does not cover and
    // every later image stay undrawn.
    void firstImageOnTransparentScreen() {
        // A frame is given as left, top, width, height, interlacing and palette indices. This one
        // covers columns 2 to 4 and rows 1 and 2, and its fifth pixel has index 7, the transparent
        // one passed to EncodeGif.
        GifFrame first{2, 1, 3, 2, false, {10, 20, 30, 40, 7, 60}};
        // The second frame fills the whole 6 × 5 screen with index 99, so drawing it would change
        // every pixel that the loop below compares.
        GifFrame second{0, 0, 6, 5, false, std::vector<std::uint8_t>(30, 99)};
        const auto graphic = DecodeGif(EncodeGif(6, 5, {first, second}, 7));
        QCOMPARE(graphic->Width(), 6);
        QCOMPARE(graphic->Height(), 5);
        // In ARGB32 the colours are not premultiplied, so pixel() can be compared directly with
        // qRgb() and with Transparent.
        const QImage image = RenderNatural(*graphic).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                // Screen coordinates become an index into the frame's rows of three. At x = 3, y =
                // 2 this is (2 - 1) * 3 + 3 - 2 = 4, whose value 7 is transparent; outside the
                // frame, -1 stands for no pixel.
                const int index =
                    inside ? first.pixels[static_cast<std::size_t>((y - 1) * 3 + x - 2)] : -1;
                const QRgb expected =
                    index < 0 || index == 7 ? Transparent : qRgb(index, index, index);
                QCOMPARE(image.pixel(x, y), expected);
            }
        }
    }

    void interlacedRowsInOrder() {
        // Eleven rows reach all four interlace passes: 0 and 8, then 4, then 2, 6 and 10, then the
        // odd rows. Row y holds y * 20, at most 200, so a decoder that kept the stored order would
        // show 160 in row 1.
        GifFrame frame{0, 0, 2, 11, true, {}};
        for (int y = 0; y < 11; ++y)
            frame.pixels.insert(frame.pixels.end(), 2, static_cast<std::uint8_t>(y * 20));
        const QImage image = RenderNatural(*DecodeGif(EncodeGif(2, 11, {frame})));
        for (int y = 0; y < 11; ++y) QCOMPARE(qRed(image.pixel(1, y)), y * 20);
    }

    // An image reaching beyond the screen is clipped to it.
    void imageClippedToScreen() {
        GifFrame frame{2, 2, 4, 4, false, std::vector<std::uint8_t>(16, 200)};
        Bytes file = EncodeGif(8, 8, {frame});
        // Offset of the image descriptor: 6 bytes of signature and 7 of screen descriptor, 256
        // colours of 3 bytes, and 8 bytes of graphic control extension, 789 in all. The separator
        // 0x2C is checked before the bytes behind it are patched.
        const std::size_t descriptor = 13 + 3 * 256 + 8;
        QCOMPARE(file[descriptor], 0x2C);
        file[descriptor + 1] = 6;  // left 6: two of its four columns are off screen
        const QImage image =
            RenderNatural(*DecodeGif(std::move(file))).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.pixel(7, 5), qRgb(200, 200, 200));
        // Column 5 belonged to the image while its left edge was 2. It is empty now, which shows
        // that the patched position was used.
        QCOMPARE(image.pixel(5, 5), Transparent);
    }

    // Plain stretch: pixels are repeated, never blended; transparent ones leave the surface.
    void drawnWithPlainStretch() {
        // Three pixels are stretched to six columns: black, white and the transparent index 5.
        // Blending would leave greys at the border between columns 1 and 2.
        const auto graphic =
            DecodeGif(EncodeGif(3, 1, {GifFrame{0, 0, 3, 1, false, {0, 255, 5}}}, 5));
        QImage surface(6, 2, QImage::Format_RGB32);
        surface.fill(qRgb(255, 255, 255));
        {
            // The block ends the painter before the surface's pixels are read.
            QPainter painter(&surface);
            graphic->Draw(painter, surface.rect());
        }
        for (int y = 0; y < 2; ++y) {
            QCOMPARE(surface.pixel(0, y), qRgb(0, 0, 0));
            QCOMPARE(surface.pixel(1, y), qRgb(0, 0, 0));
            QCOMPARE(surface.pixel(2, y), qRgb(255, 255, 255));
            QCOMPARE(surface.pixel(3, y), qRgb(255, 255, 255));
            QCOMPARE(surface.pixel(4, y), qRgb(255, 255, 255));
            QCOMPARE(surface.pixel(5, y), qRgb(255, 255, 255));
        }
    }

    // Only the image's part of its screen is drawn, at exactly the pixels that the stretch of
    // the whole screen gives: up, down and uneven scales, and a screen without an image. An
    // image far right on a wide screen (past the toolkit's 16.16 source positions) lands there
    // give or take one column of edge pixels.
    void partOfScreenDrawnAsWholeScreen_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("edgePixels");  // how many may differ
        // The 35 values run from 0 to 238 in steps of 7, so they fit in a byte, and just the third
        // one equals the transparent index 14.
        std::vector<std::uint8_t> pixels(35);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7);
        const Bytes offset = EncodeGif(23, 17, {GifFrame{6, 3, 7, 5, false, pixels}}, 14);
        const Bytes empty = EncodeGif(23, 17, {});
        // 43008 + 22527 = 65535, so this row ends exactly at the right edge of the widest screen a
        // GIF can have. The indices wrap around after 255.
        std::vector<std::uint8_t> row(22527);
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i);
        const Bytes far = EncodeGif(65535, 1, {GifFrame{43008, 0, 22527, 1, false, row}}, 14);
        const auto bytes = [](const Bytes& b) {
            return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        };
        // The targets are the natural size, a larger one, a smaller one, and one that is far wider
        // than high.
        for (const QSize target : {QSize(23, 17), QSize(61, 40), QSize(9, 7), QSize(338, 5)}) {
            const QByteArray size =
                QByteArray::number(target.width()) + "x" + QByteArray::number(target.height());
            QTest::newRow("image at offset, " + size) << bytes(offset) << target << 0;
            QTest::newRow("no image, " + size) << bytes(empty) << target << 0;
            QTest::newRow("image right of column 32,768, " + size)
                << bytes(far) << target << target.height();
        }
    }
    void partOfScreenDrawnAsWholeScreen() {
        QFETCH(QByteArray, file);
        QFETCH(QSize, target);
        QFETCH(int, edgePixels);
        const auto graphic = DecodeGif(Bytes(file.begin(), file.end()));
        // The cast throws if the decoder returned another kind of graphic. The reference is used
        // while the graphic is still alive.
        const QImage& whole = dynamic_cast<const RasterGraphic&>(*graphic).Pixels();
        const auto drawn = [&](const auto& draw) {
            // The surface leaves 3 columns free on both sides of the target and 2 rows above and
            // below. The fill colour there reveals drawing outside the rectangle, and inside it
            // shows through transparent pixels.
            QImage surface(target + QSize(6, 4), QImage::Format_RGB32);
            surface.fill(qRgb(1, 2, 3));
            QPainter painter(&surface);
            draw(painter, QRect(QPoint(3, 2), target));
            return surface;
        };
        const QImage part = drawn([&](QPainter& p, QRect r) { graphic->Draw(p, r); });
        const QImage expected = drawn([&](QPainter& p, QRect r) { p.drawImage(r, whole); });
        int differing = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                differing += part.pixel(x, y) != expected.pixel(x, y);
        QVERIFY2(differing <= edgePixels, qPrintable(QString::number(differing)));
    }

    void damagedFilesFail_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const Bytes good =
            EncodeGif(4, 4, {GifFrame{0, 0, 4, 4, false, std::vector<std::uint8_t>(16, 3)}});
        const QByteArray whole(reinterpret_cast<const char*>(good.data()),
                               static_cast<qsizetype>(good.size()));
        QTest::newRow("not a GIF") << QByteArray("Kein GIF, nur Text")
                                   << QString::fromUtf8(GifErrorString(D_GIF_ERR_NOT_GIF_FILE));
        QTest::newRow("empty") << QByteArray()
                               << QString::fromUtf8(GifErrorString(D_GIF_ERR_READ_FAILED));
        // Nine bytes hold the signature and three of the seven bytes of the screen descriptor.
        QTest::newRow("cut screen descriptor")
            << whole.left(9) << QString::fromUtf8(GifErrorString(D_GIF_ERR_NO_SCRN_DSCR));
        // The last four bytes include the trailer and the terminator of the image data, so reading
        // stops inside the image.
        QTest::newRow("cut image data") << whole.left(whole.size() - 4)
                                        << QString::fromUtf8(GifErrorString(D_GIF_ERR_READ_FAILED));
        // Bytes 6 and 7 are the screen width, low byte first; bytes 8 and 9 are the height.
        QByteArray zeroScreen = whole;
        zeroScreen[6] = 0;
        zeroScreen[7] = 0;
        QTest::newRow("zero screen width")
            << zeroScreen << QStringLiteral("Invalid GIF screen size");
        QByteArray bigScreen = whole;
        bigScreen[6] = bigScreen[7] = bigScreen[8] = bigScreen[9] = '\xFF';
        QTest::newRow("screen beyond budget")
            << bigScreen << QStringLiteral("Bild ist zu groß (65535 × 65535)");
        QByteArray bigImage = whole;
        const qsizetype descriptor = 13 + 3 * 256 + 8;
        // Width and height of the image lie 5 to 8 bytes behind its separator. The screen stays 4
        // × 4, so this row shows that the budget covers the image's own size too.
        for (qsizetype i = descriptor + 5; i < descriptor + 9; ++i) bigImage[i] = '\xFF';
        QTest::newRow("image beyond budget")
            << bigImage << QStringLiteral("Bild ist zu groß (65535 × 65535)");
    }
    void damagedFilesFail() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QCOMPARE(QString::fromStdString(FailureOf(Bytes(content.begin(), content.end()))), message);
    }
};

QTEST_MAIN(GifPictureTest)
#include "test_gif.moc"
