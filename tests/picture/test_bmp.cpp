// The bitmap decoder against public test files (the manifest is the table) and against
// small bitmaps built here for the rules the public files do not pin down.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "base/Error.h"
#include "harness/Corpus.h"
#include "picture/Graphic.h"
#include "picture/RasterGraphic.h"

using namespace pixaro::test;
using pixaro::Bytes;
using pixaro::Fault;

namespace {

// The same text stands for damage of many kinds, so a test that cares which check refused the file
// compares the Fault as well.
const QString Invalid = QStringLiteral("Bitmap ist ungültig");
// Alpha is written out as 0xff because QImage::pixel() reports RGB32 pixels as opaque, so these
// compare directly with what PixelsOf() returns.
constexpr QRgb Black = 0xff000000u;
constexpr QRgb Red = 0xffff0000u;
constexpr QRgb Green = 0xff00ff00u;
constexpr QRgb Blue = 0xff0000ffu;

// DecodeOtherColours: decoded, but its reference shows something we deliberately ignore.
// DecodeProfiled: decoded through its colour profile, which another colour engine rounded
// differently for the reference.
enum class Outcome { Decode, DecodeOtherColours, DecodeProfiled, Refuse, Either };
// Largest channel difference accepted for DecodeProfiled; the other compared pictures may be off
// by one level.
constexpr int ProfiledTolerance = 10;

// Our decision for every questionable file, and for the manifest lines we overrule.
struct Decision {
    // Spelled exactly as in the manifest, since DecisionFor() compares whole strings.
    const char* file;
    Outcome outcome;
    const char* reason;
    // Left at Unspecified, corpus() checks the error text of a refusal but not its reason.
    Fault fault = Fault::Unspecified;  // the reason in the decoder's words, for refusals
};

// An entry here outranks what the manifest expects. A questionable file needs one, or
// corpus_data() fails; each refusal also names the Fault that the decoder must report.
const Decision Decisions[] = {
    {"bmpsuite/q/pal1huffmsb.bmp", Outcome::Refuse, "Huffman-coded OS/2 fax data is not a picture",
     Fault::UnsupportedCompression},
    {"bmpsuite/q/pal1p1.bmp", Outcome::Decode, "a one-entry palette: the missing entry is black"},
    {"bmpsuite/q/pal2.bmp", Outcome::Decode, "2-bit pixels"},
    {"bmpsuite/q/pal2color.bmp", Outcome::Decode, "2-bit pixels"},
    {"bmpsuite/q/pal4rlecut.bmp", Outcome::Decode, "early end of bitmap: the rest is black"},
    {"bmpsuite/q/pal8rlecut.bmp", Outcome::Decode, "early end of bitmap: the rest is black"},
    {"bmpsuite/q/pal4rletrns.bmp", Outcome::Decode, "skipped pixels are black"},
    {"bmpsuite/q/pal8rletrns.bmp", Outcome::Decode, "skipped pixels are black"},
    {"bmpsuite/q/pal8offs.bmp", Outcome::Decode, "a gap before the pixels: the offset is honoured"},
    {"bmpsuite/q/pal8os2-hs.bmp", Outcome::Decode, "a file-size field too small is never needed"},
    {"bmpsuite/q/pal8os2-sz.bmp", Outcome::Decode, "a file-size field too small is never needed"},
    {"bmpsuite/q/pal8os2sp.bmp", Outcome::Decode, "a short palette ends where the pixels begin"},
    {"bmpsuite/q/pal8os2v2-16.bmp", Outcome::Decode, "16-byte OS/2 header"},
    {"bmpsuite/q/pal8os2v2-40sz.bmp", Outcome::Decode, "OS/2 40-byte header reads as Windows"},
    {"bmpsuite/q/pal8os2v2-sz.bmp", Outcome::Decode, "64-byte OS/2 header, small file-size field"},
    {"bmpsuite/q/pal8os2v2.bmp", Outcome::Decode, "64-byte OS/2 header"},
    {"bmpsuite/q/pal8oversizepal.bmp", Outcome::Decode, "palette entries past 256 are skipped"},
    {"bmpsuite/q/rgb16-231.bmp", Outcome::Decode, "narrow bit fields scale by bit replication"},
    {"bmpsuite/q/rgb16-3103.bmp", Outcome::Decode, "wide bit fields keep their top 8 bits"},
    {"bmpsuite/q/rgb16faketrns.bmp", Outcome::Decode, "drawn opaque: alpha is ignored"},
    {"bmpsuite/q/rgb24jpeg.bmp", Outcome::Refuse, "embedded JPEG is a printer format",
     Fault::UnsupportedCompression},
    {"bmpsuite/q/rgb24png.bmp", Outcome::Refuse, "embedded PNG is a printer format",
     Fault::UnsupportedCompression},
    {"bmpsuite/q/rgb24largepal.bmp", Outcome::Decode, "a palette beside true colour is skipped"},
    {"bmpsuite/q/rgb24lprof.bmp", Outcome::Decode, "a linked colour profile is ignored"},
    {"bmpsuite/q/rgb24prof.bmp", Outcome::Decode, "its embedded profile is sRGB"},
    {"bmpsuite/q/rgb24prof2.bmp", Outcome::DecodeProfiled,
     "its embedded profile swaps red and green back, as the reference shows"},
    {"bmpsuite/q/rgb24rle24.bmp", Outcome::Decode, "OS/2 24-bit run lengths"},
    {"bmpsuite/q/rgb32-111110.bmp", Outcome::Decode, "wide bit fields keep their top 8 bits"},
    {"bmpsuite/q/rgb32-7187.bmp", Outcome::Decode, "odd bit fields scale by bit replication"},
    {"bmpsuite/q/rgb32-xbgr.bmp", Outcome::Decode, "bit fields in any order"},
    {"bmpsuite/q/rgb32fakealpha.bmp", Outcome::Decode, "drawn opaque: alpha is ignored"},
    {"bmpsuite/q/rgb32h52.bmp", Outcome::Decode, "52-byte header"},
    {"bmpsuite/q/rgba32h56.bmp", Outcome::Decode, "56-byte header; alpha ignored"},
    {"bmpsuite/q/rgba16-1924.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba16-4444.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba16-5551.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba32-1.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba32-1010102.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba32-2.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba32-61754.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba32-81284.bmp", Outcome::Decode, "alpha bit fields are ignored"},
    {"bmpsuite/q/rgba32abf.bmp", Outcome::Decode, "alpha bit-field compression"},
    {"bmpsuite/q/rgba64.bmp", Outcome::Refuse, "64-bit fixed-point linear light: no bitmap depth",
     Fault::UnsupportedDepth},
    {"bmpsuite/x/ba-bm.bmp", Outcome::Refuse, "an OS/2 bitmap array is a container",
     Fault::NotThisType},
    {"image-rs/lenient/V5_A8_R8_G8_B8_Rgb_BadMask.bmp", Outcome::Decode,
     "masks count only with bit-field compression"},
    {"image-rs/lenient/badpalettesize.bmp", Outcome::Refuse, "declared palette beyond the file",
     Fault::Truncated},
    {"image-rs/lenient/badplanes.bmp", Outcome::Refuse, "a bitmap has one plane", Fault::BadHeader},
    {"image-rs/lenient/badrle.bmp", Outcome::Refuse, "codes go on after a row ran over",
     Fault::BadRunLengths},
    {"image-rs/lenient/pal8oversizepal.bmp", Outcome::Decode, "palette entries past 256 skipped"},
    {"image-rs/lenient/rgb16-880.bmp", Outcome::Refuse, "a colour without mask bits",
     Fault::BadMasks},
    {"image-rs/lenient/rle_overflow.bmp", Outcome::Decode, "a row's last code may run over"},
    {"image-rs/lenient/rletopdown.bmp", Outcome::Refuse, "run lengths are bottom-up only",
     Fault::UnsupportedCompression},
    {"pillow/hopper_rle8_row_overflow.bmp", Outcome::Decode, "a row's last code may run over"},
    // Overruled manifest lines.
    {"image-rs/good/rgb24prof2.bmp", Outcome::DecodeOtherColours,
     "the reference ignores the embedded profile, which swaps red and green back"},
    {"bmpsuite/b/pal8badindex.bmp", Outcome::Decode,
     "the same bytes are listed good elsewhere; indices past the palette are black"},
    {"pillow/l2rgb_read.bmp", Outcome::Refuse,
     "57 bytes for a 3158064 x 48 picture of 12336 planes; its own source expects a failure",
     Fault::BadHeader},
};

// Returns a pointer into the static table, so it stays valid for the whole run. Null means that
// the manifest's own expectation stands.
const Decision* DecisionFor(const QString& file) {
    for (const Decision& decision : Decisions)
        if (file == QLatin1String(decision.file)) return &decision;
    return nullptr;
}

// Selects the bitmap part of the corpus in the harness calls below.
const QString Kind = QStringLiteral("bmp");

// The decoded pixels, or the error text in `message` and its reason in `reason`.
QImage Decode(const Bytes& file, QString* message = nullptr, Fault* reason = nullptr) {
    // Only pixaro::Error counts as a refusal; another exception passes through to the test. The
    // two outputs are written on refusal alone, so callers set them beforehand and find them
    // unchanged after a success.
    try {
        const auto graphic = pixaro::DecodeBmp(file);
        const auto* raster = dynamic_cast<const pixaro::RasterGraphic*>(graphic.get());
        // A graphic that is not a raster also gives a null image, but then `message` stays as it
        // was.
        return raster ? raster->Pixels() : QImage();
    } catch (const pixaro::Error& error) {
        if (message) *message = QString::fromUtf8(error.what());
        if (reason) *reason = error.Reason();
        return {};
    }
}

// Empty when the file decodes, so comparing the result with an error text also proves that the
// file was refused.
QString MessageOf(const Bytes& file) {
    QString message;
    Decode(file, &message);
    return message;
}

// Unspecified when the file decodes, so a comparison with a named fault fails in that case.
Fault FaultOf(const Bytes& file) {
    Fault reason = Fault::Unspecified;
    Decode(file, nullptr, &reason);
    return reason;
}

// References are pictures; a bitmap reference is read by our decoder.
QImage LoadReference(const QString& path) {
    // Comparing with a bitmap reference therefore shows that two files decode alike. A reference
    // that Decode() refuses becomes a null image instead of ending the test here.
    if (path.endsWith(QLatin1String(".bmp"))) return Decode(ReadCorpusFile(Kind, path));
    return QImage(QDir(CorpusFolder(Kind)).filePath(path));
}

// A small bitmap with a 40-byte header, built field by field.
struct BmpSpec {
    // The defaults describe a plain 1 × 1 picture of 24 bits, so a test sets only what it varies.
    std::int32_t width = 1;
    // Positive heights store the bottom row first, negative ones the top row first.
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    // 0 means plain rows, 1 run lengths of 8-bit indices, 3 bit fields and 4 an embedded JPEG.
    std::uint32_t compression = 0;
    std::vector<QRgb> palette;
    // Red, green and blue in this order, stored between the header and the palette.
    std::vector<std::uint32_t> masks;
    // The bytes as they stand in the file. MakeBmp() adds no padding, so plain rows must already
    // be filled up to a multiple of four bytes.
    Bytes pixels;
    std::uint16_t planes = 1;
    // Only the declared size: MakeBmp() lays out 40 bytes whatever stands here, so another value
    // yields a header that contradicts its file.
    std::uint32_t headerSize = 40;
};

// Little-endian: 0x1234 is stored as 34 12. It overwrites in place, so `out` must already reach
// past `at + 1`. Bits above the low 16 are dropped, which lets Put32() pass its whole value for
// the low half.
void Put16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = std::uint8_t(value);
    out[at + 1] = std::uint8_t(value >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

// Writes the spec as it is, without checking it, so that tests can build contradictory files.
// Header fields not set here stay zero from the initial fill.
Bytes MakeBmp(const BmpSpec& bmp) {
    // File header, info header, masks, palette. Three masks without a palette put the pixels at 54
    // + 12 = 66, two palette entries without masks at 54 + 8 = 62.
    const std::size_t pixelStart = 14 + 40 + bmp.masks.size() * 4 + bmp.palette.size() * 4;
    Bytes out(pixelStart, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, std::uint32_t(pixelStart + bmp.pixels.size()));
    Put32(out, 10, std::uint32_t(pixelStart));
    Put32(out, 14, bmp.headerSize);
    // The cast keeps the two's complement bits of a negative size: -1 is stored as ff ff ff ff and
    // reads back as -1.
    Put32(out, 18, std::uint32_t(bmp.width));
    Put32(out, 22, std::uint32_t(bmp.height));
    Put16(out, 26, bmp.planes);
    Put16(out, 28, bmp.bits);
    Put32(out, 30, bmp.compression);
    Put32(out, 34, std::uint32_t(bmp.pixels.size()));
    // The declared number of palette entries, at offset 46; damagedHeaders_data() overwrites it to
    // claim more than the file holds.
    Put32(out, 46, std::uint32_t(bmp.palette.size()));
    std::size_t at = 54;
    // std::exchange returns the old offset and moves `at` on by four, so masks go to 54, 58 and 62
    // and the palette continues right behind them.
    for (const std::uint32_t mask : bmp.masks) Put32(out, std::exchange(at, at + 4), mask);
    for (const QRgb colour : bmp.palette) {
        // A QRgb without its alpha, stored little-endian, gives blue, green, red, 0, the byte
        // order of a palette entry. Red becomes 00 00 ff 00.
        Put32(out, std::exchange(at, at + 4), colour & 0xffffffu);
    }
    out.insert(out.end(), bmp.pixels.begin(), bmp.pixels.end());
    return out;
}

// 3 × 2 true-colour picture: rows of 9 bytes padded to 12.
Bytes MakeRgb24() {
    BmpSpec bmp;
    bmp.width = 3;
    bmp.height = 2;
    // Each pixel is blue, green, red, so 0, 0, 255 is red. The bottom row fills bytes 54 to 65 of
    // the file and the top row 66 to 77; truncation() and topDownMatchesBottomUp() depend on these
    // positions.
    bmp.pixels = {0,   0, 255, 0, 255, 0, 255, 0, 0,   0, 0, 0,   // bottom: red green blue
                  255, 0, 0,   0, 255, 0, 0,   0, 255, 0, 0, 0};  // top: blue green red
    return MakeBmp(bmp);
}

// A run-length picture 4 wide and 3 high whose palette entry 0 is red.
Bytes MakeRle8(Bytes codes, std::int32_t width = 4, std::int32_t height = 3) {
    BmpSpec bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bits = 8;
    bmp.compression = 1;
    // With red at index 0, a skipped pixel that was wrongly filled with index 0 would show red
    // instead of the expected black.
    bmp.palette = {Red, Green};
    bmp.pixels = std::move(codes);
    return MakeBmp(bmp);
}

// Lists the top row first, whatever order the file used, so expected values can be written as the
// picture looks.
std::vector<QRgb> PixelsOf(const QImage& image) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

}  // namespace

// Lets the test tables carry both enums as columns. The macro must stand outside any namespace,
// hence after the anonymous one.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Fault)

class TestBmp : public QObject {
    Q_OBJECT

    int exact_ = 0;
    // Takes every accepted picture that differs from its closest reference, including
    // DecodeProfiled ones, which may be up to ten levels off. Rows with outcome Either enter none
    // of the four counters.
    int withinOne_ = 0;
    int refused_ = 0;
    // Also counts DecodeOtherColours files, whose references exist but are not compared.
    int decodedWithoutReference_ = 0;

  private slots:
    void corpus_data() {
        PIXARO_SKIP_WITHOUT_CORPUS();
        const QList<CorpusEntry> entries = ReadEntries(Kind);
        // Without entries there would be no rows, and corpus() would have nothing to check; that
        // has to count as a failure.
        QVERIFY(!entries.isEmpty());
        QTest::addColumn<QString>("file");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<Fault>("fault");  // Unspecified: no decision names one
        for (const CorpusEntry& entry : entries) {
            const QString& file = entry.file;
            const QString& expect = entry.expect;
            // Either remains when the manifest's word is none of those tested below. "bad" and
            // "unsupported" both lead to Refuse.
            Outcome outcome = Outcome::Either;
            Fault fault = Fault::Unspecified;
            if (expect == "good") outcome = Outcome::Decode;
            if (expect == "bad" || expect == "unsupported") outcome = Outcome::Refuse;
            // Looked up last so that it replaces the manifest's verdict: a file listed as bad is
            // first set to Refuse and can still become Decode here.
            if (const Decision* decision = DecisionFor(file)) {
                outcome = decision->outcome;
                fault = decision->fault;
            } else if (expect == "questionable")
                QFAIL(qPrintable("no decision for " + file));
            // A single "-" stands for no reference. Otherwise spaces separate alternative
            // references, so a file name in this list cannot contain one.
            const QStringList references = entry.reference == "-"
                                               ? QStringList()
                                               : entry.reference.split(' ', Qt::SkipEmptyParts);
            QTest::newRow(qPrintable(file)) << file << outcome << references << fault;
        }
    }

    void corpus() {
        QFETCH(QString, file);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, references);
        QFETCH(Fault, fault);
        const Bytes bytes = ReadCorpusFile(Kind, file);
        // An empty read must stop here, or a file that was not there could pass as a correct
        // refusal.
        QVERIFY2(!bytes.empty(), qPrintable(file));
        QString message;
        Fault reason = Fault::Unspecified;
        const QImage decoded = Decode(bytes, &message, &reason);
        if (outcome == Outcome::Either) return;  // fuzzed: ending without a crash is the test
        if (outcome == Outcome::Refuse) {
            // After a successful decode `message` is still empty, so this line also catches a file
            // that should have been refused.
            QCOMPARE(message, Invalid);
            if (fault != Fault::Unspecified) QCOMPARE(reason, fault);
            ++refused_;
            return;
        }
        QVERIFY2(!decoded.isNull(), qPrintable(message));
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
        if (references.isEmpty() || outcome == Outcome::DecodeOtherColours) {
            ++decodedWithoutReference_;
            return;
        }
        // References are alternatives and the closest one counts; -1 means none was comparable so
        // far. Differences of 3, -1 and 1 leave `best` at 3, 3 and then 1, which passes.
        int best = -1;
        for (const QString& reference : references) {
            const int difference =
                PixelDifference(decoded, LoadReference(reference), Channels::Rgb).max;
            if (difference >= 0 && (best < 0 || difference < best)) best = difference;
        }
        // The test for a negative value is needed because -1, no comparable reference, would
        // otherwise lie below either limit and pass.
        if (best < 0 || best > (outcome == Outcome::DecodeProfiled ? ProfiledTolerance : 1))
            QFAIL(qPrintable(QString("difference %1; ").arg(best) + KeepRendering(file, decoded)));
        ++(best == 0 ? exact_ : withinOne_);
    }

    // In the codes below, 2, 1 is a run of two pixels of index 1 and 0, 0 ends the line. 0, 2, 1,
    // 0 moves one right and none up, 1, 1 draws one pixel, and 0, 1 ends the bitmap.
    void runLengthGapsAreBlack() {
        // Bottom row: two green, end of line. Middle row: cursor moved right by one, then one
        // green. Then end of bitmap: the top row is skipped entirely.
        const QImage image = Decode(MakeRle8({2, 1, 0, 0, 0, 2, 1, 0, 1, 1, 0, 1}));
        QVERIFY(!image.isNull());
        const std::vector<QRgb> expected = {Black, Black, Black, Black,   // top
                                            Black, Green, Black, Black,   // middle
                                            Green, Green, Black, Black};  // bottom
        QCOMPARE(PixelsOf(image), expected);
    }

    // The picture is 4 × 3. A code may cross the end of its row only if the row or the bitmap ends
    // right after it; other codes that leave the picture are refused.
    void runPastRowEnd_data() {
        QTest::addColumn<Bytes>("codes");
        QTest::addColumn<bool>("decodes");
        // A run of six in a row of four: two pixels are dropped.
        QTest::newRow("last code of a row runs over") << Bytes{6, 1, 0, 0, 0, 1} << true;
        // Five literal indices are an odd number, so a zero pads them to an even length before 0,
        // 1 ends the bitmap.
        QTest::newRow("literal runs over, then end") << Bytes{0, 5, 1, 1, 1, 1, 1, 0, 0, 1} << true;
        QTest::newRow("codes after running over") << Bytes{6, 1, 1, 0, 0, 1} << false;
        // The row is exactly full after four pixels. Further pixels do not wrap into the next row;
        // it takes an end-of-line code or a move to get there.
        QTest::newRow("codes after a full row") << Bytes{4, 1, 1, 0, 0, 1} << false;
        // Five to the right from column 0 passes the last column, 3.
        QTest::newRow("cursor moved out") << Bytes{0, 2, 5, 0, 0, 1} << false;
        // Three up from the bottom row leaves a picture of three rows.
        QTest::newRow("cursor moved above") << Bytes{0, 2, 0, 3, 0, 1} << false;
        // Ending the bitmap early is allowed, but only by its code; here the data just stops after
        // one row.
        QTest::newRow("data ends before the picture") << Bytes{4, 1, 0, 0} << false;
        // Announces four literal indices and holds one.
        QTest::newRow("literal cut short") << Bytes{0, 4, 1} << false;
    }

    void runPastRowEnd() {
        QFETCH(Bytes, codes);
        QFETCH(bool, decodes);
        QString message;
        const QImage image = Decode(MakeRle8(codes), &message);
        if (!decodes) {
            QCOMPARE(message, Invalid);
            return;
        }
        QVERIFY2(!image.isNull(), qPrintable(message));
        // (3, 2) is the end of the bottom row and (0, 1) the start of the middle one. If the
        // excess had wrapped, the second would be green.
        QCOMPARE(image.pixel(3, 2), Green);  // bottom row filled, the excess dropped
        QCOMPARE(image.pixel(0, 1), Black);
    }

    // A file may lack its last row's padding and nothing more.
    void truncation_data() {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete") << 0 << true;
        // The complete file has 78 bytes and ends in the top row's three padding bytes, so 75
        // bytes still hold every colour.
        QTest::newRow("last row's padding missing") << 3 << true;
        // 74 bytes: the padding and the last colour byte are gone.
        QTest::newRow("one pixel byte missing") << 4 << false;
        QTest::newRow("a whole row missing") << 12 << false;
    }

    void truncation() {
        QFETCH(int, cut);
        QFETCH(bool, decodes);
        Bytes file = MakeRgb24();
        file.resize(file.size() - std::size_t(cut));
        QString message;
        const QImage image = Decode(file, &message);
        if (!decodes) {
            QCOMPARE(message, Invalid);
            return;
        }
        const std::vector<QRgb> expected = {Blue, Green, Red, Red, Green, Blue};
        QCOMPARE(PixelsOf(image), expected);
    }

    void topDownMatchesBottomUp() {
        Bytes file = MakeRgb24();
        // Offset 22 is the height; -2 keeps two rows but declares the top one to come first.
        Put32(file, 22, std::uint32_t(-2));
        // Swaps the two 12-byte rows so that the data matches the new height. The picture, and
        // with it the expected pixels, stays the same.
        std::rotate(file.begin() + 54, file.begin() + 66, file.end());
        const std::vector<QRgb> expected = {Blue, Green, Red, Red, Green, Blue};
        QCOMPARE(PixelsOf(Decode(file)), expected);
    }

    // Damage is found before the size is weighed against the budget, so a damaged file
    // under a forged size is refused without allocating.
    void forgedSizeNeverAllocates_data() {
        QTest::addColumn<std::uint32_t>("compression");
        QTest::addColumn<Bytes>("pixels");
        QTest::addColumn<QString>("message");
        // 30000 × 30000 pixels of one byte need 900 million bytes, and the file has two.
        QTest::newRow("plain: rows not in the file") << 0u << Bytes{0, 1} << Invalid;
        QTest::newRow("run lengths: damaged") << 1u << Bytes{0, 4, 1} << Invalid;
        // 0, 1 ends the bitmap at once and is a valid stream, so nothing but the pixel budget is
        // left to refuse it. This is the row that shows the budget check is reached at all.
        QTest::newRow("run lengths: over the pixel budget")
            << 1u << Bytes{0, 1} << QStringLiteral("Bild ist zu groß (30000 × 30000)");
    }

    void forgedSizeNeverAllocates() {
        QFETCH(std::uint32_t, compression);
        QFETCH(Bytes, pixels);
        QFETCH(QString, message);
        BmpSpec bmp;
        bmp.width = 30000;
        bmp.height = 30000;
        bmp.bits = 8;
        bmp.compression = compression;
        bmp.palette = {Red};
        bmp.pixels = pixels;
        // The text tells which check came first: the damage text for the first two rows, the size
        // text for the third.
        QCOMPARE(MessageOf(MakeBmp(bmp)), message);
    }

    void palettes_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("index inside a short palette") << 2 << 1 << QRgb(0xff000001);
        // Index 5 in a palette of two has no entry and must come out black, not fail.
        QTest::newRow("index past a short palette") << 2 << 5 << Black;
        // Of 300 entries the last one that an 8-bit index can reach is 255.
        QTest::newRow("longer than 256, last usable entry") << 300 << 255 << QRgb(0xff0000ff);
    }

    void palettes() {
        QFETCH(int, entries);
        QFETCH(int, index);
        QFETCH(QRgb, colour);
        BmpSpec bmp;
        bmp.bits = 8;
        // Entry i gets blue level i, so the decoded colour names the entry that was used: index
        // 255 must give 0xff0000ff.
        for (int i = 0; i < entries; ++i) bmp.palette.push_back(0xff000000u | QRgb(i));
        // One index byte and three bytes of padding make up the row.
        bmp.pixels = {std::uint8_t(index), 0, 0, 0};
        QCOMPARE(Decode(MakeBmp(bmp)).pixel(0, 0), colour);
    }

    // Channels narrower than 8 bits repeat their bits; wider ones keep their top 8.
    void bitFields_data() {
        QTest::addColumn<std::uint16_t>("bits");
        QTest::addColumn<std::vector<std::uint32_t>>("masks");
        QTest::addColumn<std::uint32_t>("pixel");
        QTest::addColumn<QRgb>("colour");
        // 0xf81f has all five red bits and all five blue bits set and no green one, which gives
        // ff, 00, ff.
        QTest::newRow("5-6-5") << std::uint16_t(16)
                               << std::vector<std::uint32_t>{0xf800, 0x7e0, 0x1f} << 0xf81fu
                               << QRgb(0xffff00ff);
        // 0x1b is binary 01 101 1 from blue down to red. Red 1 repeats to ff, green 101 to
        // 10110110 = b6, and blue 01 to 01010101 = 55.
        QTest::newRow("1-bit red, 3-bit green 101, 2-bit blue 01")
            << std::uint16_t(16) << std::vector<std::uint32_t>{0x1, 0xe, 0x30} << 0x1bu
            << QRgb(0xffffb655);
        // The channels hold 0x3ff, 0x200 and 0x100. Dropping the two lowest bits of each leaves
        // ff, 80 and 40.
        QTest::newRow("10-bit channels")
            << std::uint16_t(32) << std::vector<std::uint32_t>{0x3ff00000, 0xffc00, 0x3ff}
            << 0x3ff80100u << QRgb(0xffff8040);
        // The top byte is 0 and no mask covers it, yet the result is opaque.
        QTest::newRow("alpha byte ignored")
            << std::uint16_t(32) << std::vector<std::uint32_t>{0xff0000, 0xff00, 0xff}
            << 0x00123456u << QRgb(0xff123456);
    }

    void bitFields() {
        QFETCH(std::uint16_t, bits);
        QFETCH(std::vector<std::uint32_t>, masks);
        QFETCH(std::uint32_t, pixel);
        QFETCH(QRgb, colour);
        BmpSpec bmp;
        bmp.bits = bits;
        bmp.compression = 3;
        bmp.masks = masks;
        // Little-endian, always four bytes: a 32-bit pixel uses them all, while a 16-bit one uses
        // the first two and the rest pads the row.
        bmp.pixels = {std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16),
                      std::uint8_t(pixel >> 24)};
        QCOMPARE(Decode(MakeBmp(bmp)).pixel(0, 0), colour);
    }

    void damagedHeaders_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<Fault>("fault");
        BmpSpec bmp;
        bmp.pixels = {1, 2, 3, 0};
        // Works on a copy of the valid 1 × 1 picture, so changes do not add up from row to row and
        // the reported fault belongs to the one defect under test.
        const auto with = [&](auto change) {
            BmpSpec changed = bmp;
            change(changed);
            return MakeBmp(changed);
        };
        Bytes badMagic = MakeBmp(bmp);
        badMagic[1] = 'A';
        QTest::newRow("magic") << badMagic << Fault::NotThisType;
        QTest::newRow("header size 66")
            << with([](BmpSpec& s) { s.headerSize = 66; }) << Fault::BadHeader;
        QTest::newRow("two planes") << with([](BmpSpec& s) { s.planes = 2; }) << Fault::BadHeader;
        QTest::newRow("3 bits") << with([](BmpSpec& s) { s.bits = 3; }) << Fault::UnsupportedDepth;
        QTest::newRow("64 bits") << with([](BmpSpec& s) { s.bits = 64; })
                                 << Fault::UnsupportedDepth;
        QTest::newRow("width 0") << with([](BmpSpec& s) { s.width = 0; }) << Fault::BadHeader;
        QTest::newRow("negative width")
            << with([](BmpSpec& s) { s.width = -1; }) << Fault::BadHeader;
        QTest::newRow("embedded JPEG")
            << with([](BmpSpec& s) { s.compression = 4; }) << Fault::UnsupportedCompression;
        // The codes 0, 1 are a valid empty stream, which leaves the row order as the only reason
        // to refuse.
        QTest::newRow("run lengths top-down") << with([](BmpSpec& s) {
            s.bits = 8;
            s.compression = 1;
            s.height = -1;
            s.pixels = {0, 1};
        }) << Fault::UnsupportedCompression;
        // Blue has no bits; red and green are well formed.
        QTest::newRow("colour mask empty") << with([](BmpSpec& s) {
            s.bits = 16;
            s.compression = 3;
            s.masks = {0xff00, 0xff, 0};
        }) << Fault::BadMasks;
        // The red bits lie in two groups, 0xf000 and 0x000f. The masks do not overlap, so the gap
        // is the only defect.
        QTest::newRow("colour mask split") << with([](BmpSpec& s) {
            s.bits = 16;
            s.compression = 3;
            s.masks = {0xf00f, 0xf0, 0xf00};
        }) << Fault::BadMasks;
        Bytes longPalette = with([](BmpSpec& s) {
            s.bits = 8;
            s.palette = {Red};
        });
        // 1000 entries would take 4000 bytes, while this file has 62: 54 of headers, one entry of
        // four and a row of four.
        Put32(longPalette, 46, 1000);
        QTest::newRow("declared palette past the end") << longPalette << Fault::Truncated;
        Bytes headerOnly = MakeBmp(bmp);
        // Cuts right behind the bit count at offset 28, before the compression field at 30.
        headerOnly.resize(30);
        QTest::newRow("header only") << headerOnly << Fault::Truncated;
    }

    void damagedHeaders() {
        QFETCH(Bytes, file);
        QFETCH(Fault, fault);
        // Two separate decodes, one for the text and one for the reason.
        QCOMPARE(MessageOf(file), Invalid);
        QCOMPARE(FaultOf(file), fault);
    }

    void drawnOpaqueWithPlainStretch() {
        BmpSpec bmp;
        bmp.width = 2;
        bmp.bits = 32;
        // Pixels are blue, green, red and a fourth byte. That byte is 0 in both, so a decoder that
        // honoured it as alpha would let the white surface show through.
        bmp.pixels = {0, 0, 255, 0, 255, 0, 0, 0};  // red, blue, alpha bytes 0
        const auto graphic = pixaro::DecodeBmp(MakeBmp(bmp));
        QCOMPARE(graphic->Width(), 2);
        QCOMPARE(graphic->Height(), 1);
        QImage surface(8, 2, QImage::Format_RGB32);
        surface.fill(Qt::white);
        QPainter painter(&surface);
        // Stretches 2 × 1 to 8 × 2, four columns to each source pixel. The exact comparison below
        // leaves no room for blended colours where red meets blue.
        graphic->Draw(painter, QRect(0, 0, 8, 2));
        // Painting has to be finished before the surface is read.
        painter.end();
        const std::vector<QRgb> expected = {Red, Red, Red, Red, Blue, Blue, Blue, Blue,
                                            Red, Red, Red, Red, Blue, Blue, Blue, Blue};
        QCOMPARE(PixelsOf(surface), expected);
    }

    // Qt Test calls this once after the last test. The counters are members of the one test
    // object, so they have added up over all rows of corpus().
    void cleanupTestCase() {
        qInfo("corpus: %d exact, %d within one level, %d decoded without reference, %d refused",
              exact_, withinOne_, decodedWithoutReference_, refused_);
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this source file rather
// than in a header.
QTEST_MAIN(TestBmp)
#include "test_bmp.moc"
