// What GDI draws, to the pixel, for small metafiles of our own: where box outlines and
// one-pixel lines fall, which slots objects take, hatch phase, raster operations and text
// widths. Every file is drawn at one logical unit per pixel unless a case says otherwise.
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/metafile/MetafileWriters.h"

using namespace pixaro::test;

namespace {

constexpr std::uint32_t NullPen = 0x80000008;
constexpr std::uint16_t PsInsideFrame = 6;

// The smallest rectangle holding every pixel that is not white (or, for anti-aliased
// curves, every pixel at least half dark), and how many there are.
struct Ink {
    QRect box;
    int pixels = 0;
    int pure = 0;  // of those, how many have exactly the expected colour
};

Ink InkOf(const QImage& image, QRgb expected, bool halfDark = false) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (halfDark ? qGray(pixel) >= 128 : pixel == qRgb(255, 255, 255)) continue;
            ink.box |= QRect(x, y, 1, 1);
            ++ink.pixels;
            ink.pure += pixel == expected;
        }
    return ink;
}

WmfWriter PenAndBrush(bool pen, std::uint16_t brushStyle, std::uint32_t brushColour) {
    WmfWriter writer;
    if (pen)
        writer.Pen(0, 1, Black);
    else
        writer.Pen(PsNull, 0, Black);
    return std::move(writer.Select(0).Brush(brushStyle, brushColour, 0).Select(1));
}

// Two wide characters to a word, for EMF text records.
std::vector<std::uint32_t> Utf16Words(const char16_t* text) {
    const std::u16string units(text);
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < units.size(); i += 2)
        words.push_back(
            static_cast<std::uint32_t>(units[i]) |
            (i + 1 < units.size() ? static_cast<std::uint32_t>(units[i + 1]) << 16 : 0));
    return words;
}

// An EMF with a font of the given em height selected, transparent background.
EmfWriter EmfWithFont(int emHeight, const char16_t* face = u"Arial", std::uint32_t charset = 0) {
    std::vector<std::uint32_t> font = {
        1, static_cast<std::uint32_t>(-emHeight), 0, 0, 0, 400, charset << 24, 0};
    std::vector<std::uint32_t> name = Utf16Words(face);
    name.resize(16, 0);
    font.insert(font.end(), name.begin(), name.end());
    EmfWriter writer;
    writer.Add(EmrExtCreateFontIndirectW, font).Add(EmrSelectObject, {1}).Add(EmrSetBkMode, {1});
    return writer;
}

// EXTTEXTOUTW of `text` at 10, 30 without advances.
std::vector<std::uint32_t> WideText(const char16_t* text) {
    std::size_t length = 0;
    while (text[length]) ++length;
    std::vector<std::uint32_t> record = {0, 0, 0, 0, 1, 0, 0, 10, 30};
    record.push_back(static_cast<std::uint32_t>(length));
    record.insert(record.end(), {76, 0, 0, 0, 0, 0, 0});
    const std::vector<std::uint32_t> words = Utf16Words(text);
    record.insert(record.end(), words.begin(), words.end());
    return record;
}

// STRETCHDIB of a 24-bit bitmap whose pixels `ink` says are black, the rest white, drawn
// into `destination` (logical units) with SRCCOPY.
std::vector<std::int16_t> StretchedBitmap(QSize size, const std::function<bool(int, int)>& ink,
                                          const QRect& destination) {
    const auto word = [](int value) { return static_cast<std::int16_t>(value); };
    std::vector<std::int16_t> words = {0x0020,
                                       0x00CC,
                                       0,
                                       word(size.height()),
                                       word(size.width()),
                                       0,
                                       0,
                                       word(destination.height()),
                                       word(destination.width()),
                                       word(destination.y()),
                                       word(destination.x()),
                                       40,
                                       0,
                                       word(size.width()),
                                       0,
                                       word(size.height()),
                                       0,
                                       1,
                                       24,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};
    std::vector<std::uint8_t> bytes;
    for (int y = size.height() - 1; y >= 0; --y) {  // bottom-up rows
        for (int x = 0; x < size.width(); ++x) bytes.insert(bytes.end(), 3, ink(x, y) ? 0 : 255);
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    }
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        words.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    return words;
}

// A bitmap's info header and bits, as words: 24 bits a pixel, or 1 with black and white.
struct Dib {
    std::vector<std::uint32_t> info, bits;
};

Dib DibOf(QSize size, int depth, const std::function<QRgb(int, int)>& pixel) {
    const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    Dib dib{{40, u(size.width()), u(size.height()), u(1 | depth << 16), 0, 0, 0, 0, 0, 0}, {}};
    if (depth == 1) dib.info.insert(dib.info.end(), {0x000000, 0xFFFFFF});
    std::vector<std::uint8_t> bytes;
    for (int y = size.height() - 1; y >= 0; --y) {  // bottom-up rows
        const std::size_t row = bytes.size();
        for (int x = 0; x < size.width(); ++x) {
            const QRgb rgb = pixel(x, y);
            if (depth == 24) {
                bytes.insert(bytes.end(), {static_cast<std::uint8_t>(qBlue(rgb)),
                                           static_cast<std::uint8_t>(qGreen(rgb)),
                                           static_cast<std::uint8_t>(qRed(rgb))});
                continue;
            }
            if (x % 8 == 0) bytes.push_back(0);
            if (qGray(rgb) >= 128) bytes.back() |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        bytes.resize(row + (bytes.size() - row + 3) / 4 * 4, 0);
    }
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        dib.bits.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                           static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    return dib;
}

// A record's fixed words, then a source bitmap and a mask bitmap (none when its info is
// empty) whose offsets and sizes go into the slots at the given word indexes.
std::vector<std::uint32_t> WithBitmaps(std::vector<std::uint32_t> fixed, const Dib& source,
                                       std::size_t sourceSlot, const Dib& mask,
                                       std::size_t maskSlot) {
    std::uint32_t offset = static_cast<std::uint32_t>(8 + 4 * fixed.size());
    std::vector<std::uint32_t> tail;
    const auto place = [&](const Dib& dib, std::size_t slot) {
        if (dib.info.empty()) return;
        const auto infoBytes = static_cast<std::uint32_t>(4 * dib.info.size());
        const auto bitsBytes = static_cast<std::uint32_t>(4 * dib.bits.size());
        fixed[slot] = offset;
        fixed[slot + 1] = infoBytes;
        fixed[slot + 2] = offset + infoBytes;
        fixed[slot + 3] = bitsBytes;
        offset += infoBytes + bitsBytes;
        tail.insert(tail.end(), dib.info.begin(), dib.info.end());
        tail.insert(tail.end(), dib.bits.begin(), dib.bits.end());
    };
    place(source, sourceSlot);
    place(mask, maskSlot);
    fixed.insert(fixed.end(), tail.begin(), tail.end());
    return fixed;
}

// A blue page, and the blue brush still selected.
EmfWriter BluePage() {
    return std::move(EmfWriter()
                         .Add(EmrSelectObject, {NullPen})
                         .Add(EmrCreateBrushIndirect, {1, BsSolid, Blue, 0})
                         .Add(EmrSelectObject, {1})
                         .Add(EmrRectangle, {0, 0, 101, 101}));
}

// BITBLT of `source` (none: the brush alone) to 10, 10, 20 x 20 by `rop`.
std::vector<std::uint32_t> BitBltRecord(std::uint32_t rop, const Dib& source) {
    const std::uint32_t one = EmfWriter::Float(1);
    return WithBitmaps(
        {0, 0, 0, 0, 10, 10, 20, 20, rop, 0, 0, one, 0, 0, one, 0, 0, 0, 0, 0, 0, 0, 0}, source, 19,
        {}, 0);
}

// The file drawn on a PDF page of its size at 72 dots an inch, and that page rasterised.
QImage PrintedAt72Dpi(const pixaro::Bytes& file, QSize size = QSize(100, 100)) {
    const QTemporaryDir folder;
    const QString pdf = folder.filePath("page.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        pixaro::DecodeMetafile(file)->Draw(painter, QRect(QPoint(), size));
    }
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", "72", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                                pdf, folder.filePath("page")});
    if (!pdftoppm.waitForFinished(60'000) || pdftoppm.exitCode() != 0) return {};
    return QImage(folder.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
}

// Rows of files that read back the pixels beneath what they draw.
void AddFilesReadingBack() {
    const Dib red = DibOf(QSize(20, 20), 24, [](int, int) { return qRgb(255, 0, 0); });
    QTest::newRow("flood fill") << FloodFilledFrame();
    QTest::newRow("pen exclusive-or") << BluePage()
                                             .Add(EmrCreateBrushIndirect, {2, BsSolid, Red, 0})
                                             .Add(EmrSelectObject, {2})
                                             .Add(EmrSetRop2, {7})
                                             .Add(EmrRectangle, {20, 20, 61, 61})
                                             .Build();
    QTest::newRow("bitmap mixed with the page")
        << BluePage().Add(EmrBitBlt, BitBltRecord(0x990066, red)).Build();
}

}  // namespace

class MetafileGeometryTest : public QObject {
    Q_OBJECT

  private slots:
    void inkWhereGdiPutsIt_data();
    void inkWhereGdiPutsIt();
    void hatchPhaseFollowsBrushOrigin_data();
    void hatchPhaseFollowsBrushOrigin();
    void binaryRasterOperations_data();
    void binaryRasterOperations();
    void naturalFontWidthDoesNotSqueeze_data();
    void naturalFontWidthDoesNotSqueeze();
    void symbolCharactersHaveSymbolsWidths_data();
    void symbolCharactersHaveSymbolsWidths();
    void characterExtraAndJustificationMoveTheLastGlyph_data();
    void characterExtraAndJustificationMoveTheLastGlyph();
    void smallTextOutDrawsAsExtTextOut();
    void polyDrawAndPolyTextOutDrawAsTheirSimpleForms();
    void eightBitTextInItsFontsEncoding_data();
    void eightBitTextInItsFontsEncoding();
    void horizontalGradientRunsBetweenItsCorners();
    void shrunkBitmapsByStretchMode_data();
    void shrunkBitmapsByStretchMode();
    void floodFillStopsWhereGdiStops_data();
    void floodFillStopsWhereGdiStops();
    void maskedAndParallelogramBlits_data();
    void maskedAndParallelogramBlits();
    void printedAsDrawnInMemory_data();
    void printedAsDrawnInMemory();
    void denserPicturesAsDrawnAtTheirPixels_data() {
        QTest::addColumn<pixaro::Bytes>("file");
        AddFilesReadingBack();
    }
    void denserPicturesAsDrawnAtTheirPixels();
};

void MetafileGeometryTest::inkWhereGdiPutsIt_data() {
    QTest::addColumn<pixaro::Bytes>("file");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("pixels");  // -1: anti-aliased curves, not counted
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);
    const QRect outline(QPoint(10, 10), QPoint(49, 39));
    QTest::newRow("rectangle, one-pixel pen: edges at 10 and 49, 10 and 39")
        << PenAndBrush(true, BsNull, 0).Rect(10, 10, 50, 40).Build(100, 100) << black << outline
        << 2 * 40 + 2 * 28;
    QTest::newRow("rectangle without pen: the fill one pixel smaller again")
        << PenAndBrush(false, BsSolid, Red).Rect(10, 10, 50, 40).Build(100, 100) << red
        << QRect(QPoint(10, 10), QPoint(48, 38)) << 39 * 29;
    QTest::newRow("rectangle given right to left")
        << PenAndBrush(false, BsSolid, Red).Rect(50, 40, 10, 10).Build(100, 100) << red
        << QRect(QPoint(10, 10), QPoint(48, 38)) << 39 * 29;
    QTest::newRow("ellipse")
        << PenAndBrush(true, BsNull, 0).Add(Ellipse, {40, 50, 10, 10}).Build(100, 100) << black
        << outline << -1;
    QTest::newRow("round rectangle")
        << PenAndBrush(true, BsNull, 0).Add(RoundRect, {8, 8, 40, 50, 10, 10}).Build(100, 100)
        << black << outline << -1;
    QTest::newRow("chord round the whole ellipse")
        << PenAndBrush(true, BsNull, 0).Add(Chord, {25, 50, 25, 50, 40, 50, 10, 10}).Build(100, 100)
        << black << outline << -1;
    // A five-pixel inside-frame pen: its outer edge on the box (its round joins round the
    // corners).
    const auto insideFrame = [] {
        return std::move(
            WmfWriter().Pen(PsInsideFrame, 5, Black).Select(0).Brush(BsNull, 0, 0).Select(1));
    };
    QTest::newRow("inside-frame rectangle")
        << insideFrame().Rect(10, 10, 50, 40).Build(100, 100) << black << outline << -1;
    QTest::newRow("inside-frame ellipse")
        << insideFrame().Add(Ellipse, {40, 50, 10, 10}).Build(100, 100) << black << outline << -1;
    QTest::newRow("line ends before its last pixel")
        << PenAndBrush(true, BsNull, 0).Add(MoveTo, {10, 10}).Add(LineTo, {10, 50}).Build(100, 100)
        << black << QRect(QPoint(10, 10), QPoint(49, 10)) << 40;
    QTest::newRow("diagonal line")
        << PenAndBrush(true, BsNull, 0).Add(MoveTo, {10, 10}).Add(LineTo, {20, 20}).Build(100, 100)
        << black << QRect(QPoint(10, 10), QPoint(19, 19)) << 10;
    // Three units to the pixel: y 32 is 10.67 pixels, rounded to row 11.
    QTest::newRow("line at a fractional position on whole pixels")
        << PenAndBrush(true, BsNull, 0).Add(MoveTo, {32, 0}).Add(LineTo, {32, 300}).Build(300, 300)
        << black << QRect(QPoint(0, 11), QPoint(99, 11)) << 100;
    // The pen record is cut short: it still takes slot 0, the brush slot 1.
    QTest::newRow("unreadable create record keeps its slot")
        << WmfWriter()
               .Add(CreatePenIndirect, {0})
               .Brush(BsSolid, Red, 0)
               .Pen(PsNull, 0, Black)
               .Select(1)
               .Select(2)
               .Rect(10, 10, 50, 40)
               .Build(100, 100)
        << red << QRect(QPoint(10, 10), QPoint(48, 38)) << 39 * 29;
    QTest::newRow("offset viewport origin of a placeable file")
        << PenAndBrush(false, BsSolid, Red)
               .Add(OffsetViewportOrg, {20, 10})
               .Rect(0, 0, 20, 20)
               .Build(100, 100)
        << red << QRect(QPoint(10, 20), QPoint(28, 38)) << 19 * 19;
    QTest::newRow("scaled viewport extent of a placeable file")
        << PenAndBrush(false, BsSolid, Red)
               .Add(ScaleViewportExt, {2, 1, 2, 1})
               .Rect(0, 0, 40, 40)
               .Build(100, 100)
        << red << QRect(QPoint(0, 0), QPoint(18, 18)) << 19 * 19;
    // Two logical units to the pixel; the region is logical, so 10..20 covers 20..39.
    QTest::newRow("fill region in logical units")
        << EmfWriter()
               .Add(EmrSetMapMode, {8})
               .Add(EmrSetWindowExtEx, {50, 50})
               .Add(EmrSetViewportExtEx, {100, 100})
               .Add(EmrCreateBrushIndirect, {1, BsSolid, Red, 0})
               .Add(EmrFillRgn, {0, 0, 0, 0, 48, 1, 32, 1, 1, 16, 10, 10, 20, 20, 10, 10, 20, 20})
               .Build()
        << red << QRect(QPoint(20, 20), QPoint(39, 39)) << 400;
    // One scan from y 10 to 40 with one span from x 10 to 50, after the region's header.
    const std::vector<std::int16_t> scans = {1, 2, 10, 10, 50, 40, 2, 10, 40, 10, 50, 2};
    std::vector<std::int16_t> documented = {0, 6, 0, 0, 34};
    documented.insert(documented.end(), scans.begin(), scans.end());
    std::vector<std::int16_t> shortCount = {0, 6, 0, 32};
    shortCount.insert(shortCount.end(), scans.begin(), scans.end());
    for (const auto& [name, parameters] :
         {std::pair{"fill region, 32-bit object count", documented},
          std::pair{"fill region, 16-bit object count", shortCount}})
        QTest::newRow(name) << WmfWriter()
                                   .Brush(BsSolid, Red, 0)
                                   .Add(CreateRegion, parameters)
                                   .Add(FillRegion, {1, 0})
                                   .Build(100, 100)
                            << red << QRect(QPoint(10, 10), QPoint(49, 39)) << 40 * 30;
    // A region of one rectangle, 10, 10 to 50, 40: its data header and the rectangle.
    const std::vector<std::uint32_t> region = {32, 1, 1, 16, 10, 10, 50, 40, 10, 10, 50, 40};
    std::vector<std::uint32_t> frame = {0, 0, 0, 0, 48, 1, 2, 2};
    frame.insert(frame.end(), region.begin(), region.end());
    QTest::newRow("frame region two pixels wide inside the region")
        << EmfWriter()
               .Add(EmrCreateBrushIndirect, {1, BsSolid, Red, 0})
               .Add(EmrFrameRgn, frame)
               .Build()
        << red << QRect(QPoint(10, 10), QPoint(49, 39)) << 40 * 30 - 36 * 26;
    std::vector<std::uint32_t> invert = {0, 0, 0, 0, 48};
    invert.insert(invert.end(), region.begin(), region.end());
    QTest::newRow("invert region") << EmfWriter().Add(EmrInvertRgn, invert).Build() << black
                                   << QRect(QPoint(10, 10), QPoint(49, 39)) << 40 * 30;
}

void MetafileGeometryTest::inkWhereGdiPutsIt() {
    QFETCH(pixaro::Bytes, file);
    QFETCH(QRgb, colour);
    QFETCH(QRect, box);
    QFETCH(int, pixels);
    const Ink ink = InkOf(Render(file), colour, pixels < 0);
    QCOMPARE(ink.box, box);
    if (pixels < 0) return;
    QCOMPARE(ink.pixels, pixels);
    QCOMPARE(ink.pure, pixels);
}

void MetafileGeometryTest::hatchPhaseFollowsBrushOrigin_data() {
    QTest::addColumn<int>("hatch");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<int>("row");     // y % 8 of the hatch's rows, -1: none
    QTest::addColumn<int>("column");  // x % 8 of its columns, -1: none
    QTest::newRow("horizontal") << 0 << QPoint(0, 0) << 3 << -1;
    QTest::newRow("horizontal from 0, 5") << 0 << QPoint(0, 5) << 0 << -1;
    QTest::newRow("vertical") << 1 << QPoint(0, 0) << -1 << 4;
    QTest::newRow("vertical from 3, 0") << 1 << QPoint(3, 0) << -1 << 7;
    QTest::newRow("cross from 2, 2") << 4 << QPoint(2, 2) << 5 << 6;
}

void MetafileGeometryTest::hatchPhaseFollowsBrushOrigin() {
    QFETCH(int, hatch);
    QFETCH(QPoint, origin);
    QFETCH(int, row);
    QFETCH(int, column);
    const auto u = [](int v) { return static_cast<std::uint32_t>(v); };
    const QImage image = Render(EmfWriter()
                                    .Add(EmrSelectObject, {NullPen})
                                    .Add(EmrSetBkMode, {1})
                                    .Add(EmrSetBrushOrgEx, {u(origin.x()), u(origin.y())})
                                    .Add(EmrCreateBrushIndirect, {1, BsHatched, Black, u(hatch)})
                                    .Add(EmrSelectObject, {1})
                                    .Add(EmrRectangle, {0, 0, 100, 100})
                                    .Build());
    for (int y = 0; y < 99; ++y)
        for (int x = 0; x < 99; ++x) {
            const bool line = y % 8 == row || x % 8 == column;
            QCOMPARE(image.pixel(x, y), line ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
}

void MetafileGeometryTest::binaryRasterOperations_data() {
    // The pen's colour is red, what is there blue.
    QTest::addColumn<int>("rop");
    QTest::addColumn<QRgb>("result");
    const QRgb table[16] = {
        qRgb(0, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(0, 255, 255),
        qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(255, 255, 255),
        qRgb(0, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(0, 255, 255),
        qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(255, 255, 255)};
    for (int rop = 1; rop <= 16; ++rop) QTest::addRow("R2 %d", rop) << rop << table[rop - 1];
}

void MetafileGeometryTest::binaryRasterOperations() {
    QFETCH(int, rop);
    QFETCH(QRgb, result);
    const QImage image = Render(EmfWriter()
                                    .Add(EmrSelectObject, {NullPen})
                                    .Add(EmrCreateBrushIndirect, {1, BsSolid, Blue, 0})
                                    .Add(EmrSelectObject, {1})
                                    .Add(EmrRectangle, {0, 0, 101, 101})
                                    .Add(EmrCreateBrushIndirect, {2, BsSolid, Red, 0})
                                    .Add(EmrSelectObject, {2})
                                    .Add(EmrSetRop2, {static_cast<std::uint32_t>(rop)})
                                    .Add(EmrRectangle, {20, 20, 61, 61})
                                    .Build());
    QCOMPARE(image.pixel(40, 40), result);
    QCOMPARE(image.pixel(20, 20), result);
    QCOMPARE(image.pixel(60, 60), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(10, 10), qRgb(0, 0, 255));
}

void MetafileGeometryTest::naturalFontWidthDoesNotSqueeze_data() {
    // The face's average character width at a 200-unit em, the way GDI's text metrics have
    // it: Arial 0.441 em, Times New Roman 0.401 em, Symbol 0.575 em.
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("natural");
    QTest::addColumn<int>("windowWidth");  // logical units across the 400-pixel picture
    QTest::newRow("Arial") << QByteArray("Arial") << 0 << 88 << 4000;
    QTest::newRow("Times New Roman") << QByteArray("Times New Roman") << 0 << 80 << 4000;
    QTest::newRow("Symbol") << QByteArray("Symbol") << 2 << 115 << 4000;
    // Half as many units across as down: the width is counted in the x axis's units.
    QTest::newRow("Arial, x units twice as wide") << QByteArray("Arial") << 0 << 44 << 2000;
}

void MetafileGeometryTest::naturalFontWidthDoesNotSqueeze() {
    QFETCH(QByteArray, face);
    QFETCH(int, charset);
    QFETCH(int, natural);
    QFETCH(int, windowWidth);
    // Ten units a pixel down.
    const auto widthOfRun = [&](int width) {
        const pixaro::Bytes file =
            WmfWriter()
                .Add(SetWindowExt, {1000, static_cast<std::int16_t>(windowWidth)})
                .Font(-200, static_cast<std::int16_t>(width), face.toStdString(),
                      static_cast<std::uint8_t>(charset))
                .Select(0)
                .Text(100, 100, "Metafile text")
                .Build(4000, 1000);
        return InkOf(Render(file, QSize(400, 100)), 0).box.width();
    };
    const int unstretched = widthOfRun(0);
    QVERIFY(unstretched > 100);
    QVERIFY2(std::abs(widthOfRun(natural) - unstretched) <= 1,
             qPrintable(QString("%1 against %2").arg(widthOfRun(natural)).arg(unstretched)));
    QVERIFY2(std::abs(widthOfRun(2 * natural) - 2 * unstretched) <= 4,
             qPrintable(QString("%1 against %2").arg(widthOfRun(2 * natural)).arg(unstretched)));
}

void MetafileGeometryTest::symbolCharactersHaveSymbolsWidths_data() {
    // Advances in thousandths of an em, as the Symbol font has them.
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("advance");
    QTest::newRow("alpha") << 'a' << 631;
    QTest::newRow("left parenthesis") << '(' << 333;
    QTest::newRow("brace top") << '\xEC' << 494;
}

// Four of a character reach three advances further than one; a 20-pixel em.
void MetafileGeometryTest::symbolCharactersHaveSymbolsWidths() {
    QFETCH(char, code);
    QFETCH(int, advance);
    const auto right = [code](int count) {
        const pixaro::Bytes file = WmfWriter()
                                       .Font(-200, 0, "Symbol", 2)
                                       .Select(0)
                                       .Text(100, 500, std::string(count, code))
                                       .Build(4000, 1000);
        return InkOf(Render(file, QSize(400, 100)), 0).box.right();
    };
    const double expected = 3 * 20 * advance / 1000.0;
    QVERIFY2(std::abs(right(4) - right(1) - expected) <= 1,
             qPrintable(QString("%1 against %2").arg(right(4) - right(1)).arg(expected)));
}

void MetafileGeometryTest::characterExtraAndJustificationMoveTheLastGlyph_data() {
    QTest::addColumn<std::uint16_t>("function");
    QTest::addColumn<std::vector<std::int16_t>>("parameters");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("shift");
    QTest::newRow("5 units after each of 4 characters")
        << std::uint16_t(SetTextCharExtra) << std::vector<std::int16_t>{5} << QByteArray("abcd")
        << 15;
    QTest::newRow("20 units over 2 breaks")
        << std::uint16_t(SetTextJustification) << std::vector<std::int16_t>{2, 20}
        << QByteArray("a b c") << 20;
}

void MetafileGeometryTest::characterExtraAndJustificationMoveTheLastGlyph() {
    QFETCH(std::uint16_t, function);
    QFETCH(std::vector<std::int16_t>, parameters);
    QFETCH(QByteArray, text);
    QFETCH(int, shift);
    const auto ink = [&](bool spaced) {
        WmfWriter writer;
        writer.Font(-20, 0, "Arial").Select(0);
        if (spaced) writer.Add(function, parameters);
        writer.Text(10, 10, text.toStdString());
        return InkOf(Render(writer.Build(100, 100)), 0).box;
    };
    const QRect plain = ink(false), spaced = ink(true);
    QVERIFY(!plain.isEmpty());
    QCOMPARE(spaced.left(), plain.left());
    QCOMPARE(spaced.right(), plain.right() + shift);
}

void MetafileGeometryTest::smallTextOutDrawsAsExtTextOut() {
    const std::vector<std::uint32_t> text = Utf16Words(u"Small");
    std::vector<std::uint32_t> small = {10, 30, 5, 0x100, 1, 0, 0};
    small.insert(small.end(), text.begin(), text.end());
    const QImage ours = Render(EmfWithFont(20).Add(EmrSmallTextOut, small).Build());
    QVERIFY(InkOf(ours, 0).pixels > 20);
    QCOMPARE(ours, Render(EmfWithFont(20).Add(EmrExtTextOutW, WideText(u"Small")).Build()));
}

void MetafileGeometryTest::polyDrawAndPolyTextOutDrawAsTheirSimpleForms() {
    const auto point = [](std::uint32_t x, std::uint32_t y) { return x | y << 16; };
    const QImage drawn =
        Render(EmfWriter()
                   .Add(EmrPolyDraw16, {0, 0, 0, 0, 3, point(10, 10), point(50, 10), point(50, 40),
                                        0x00030206})  // move to, line to, line to and close
                   .Build());
    QVERIFY(InkOf(drawn, 0).pixels > 100);
    QCOMPARE(drawn, Render(EmfWriter()
                               .Add(EmrPolyline16, {0, 0, 0, 0, 4, point(10, 10), point(50, 10),
                                                    point(50, 40), point(10, 10)})
                               .Build()));
    std::vector<std::uint32_t> poly = {0, 0, 0, 0, 1, 0, 0, 1, 10, 30, 5, 80, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint32_t> text = Utf16Words(u"Multi");
    poly.insert(poly.end(), text.begin(), text.end());
    const QImage written = Render(EmfWithFont(20).Add(EmrPolyTextOutW, poly).Build());
    QVERIFY(InkOf(written, 0).pixels > 20);
    QCOMPARE(written, Render(EmfWithFont(20).Add(EmrExtTextOutW, WideText(u"Multi")).Build()));
}

void MetafileGeometryTest::eightBitTextInItsFontsEncoding_data() {
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("unicode");
    QTest::newRow("Cyrillic code page")
        << QByteArray("Arial") << 204 << QByteArray("\xC0\xE1") << QStringLiteral(u"\u0410\u0431");
    QTest::newRow("Central European code page")
        << QByteArray("Arial") << 238 << QByteArray("\x8A\xB9") << QStringLiteral(u"\u0160\u0105");
    QTest::newRow("Big5") << QByteArray("MingLiU") << 136 << QByteArray("\xA4\xA4\xA4\xE5")
                          << QStringLiteral(u"\u4E2D\u6587");
    QTest::newRow("Shift-JIS") << QByteArray("MS Mincho") << 128 << QByteArray("\x82\xA0\x8E\x9A")
                               << QStringLiteral(u"\u3042\u5B57");
    QTest::newRow("Symbol") << QByteArray("Symbol") << 2 << QByteArray("abp")
                            << QStringLiteral(u"\u03B1\u03B2\u03C0");
    QTest::newRow("Wingdings, not Symbol's letters")
        << QByteArray("Wingdings") << 2 << QByteArray("J\xFC") << QStringLiteral(u"\u263A\u2713");
    QTest::newRow("Wingdings 2") << QByteArray("Wingdings 2") << 2 << QByteArray("!R")
                                 << QStringLiteral(u"\U0001F58A\u2611");
    QTest::newRow("Wingdings 3") << QByteArray("Wingdings 3") << 2 << QByteArray("!\x70")
                                 << QStringLiteral(u"\u2B60\u25B2");
    QTest::newRow("Webdings") << QByteArray("Webdings") << 2 << QByteArray("!\xFC")
                              << QStringLiteral(u"\U0001F577\U0001F30D");
}

// A WMF's 8-bit text draws as the same characters given as Unicode in an EMF.
void MetafileGeometryTest::eightBitTextInItsFontsEncoding() {
    QFETCH(QByteArray, face);
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, unicode);
    const QImage ours =
        Render(WmfWriter()
                   .Font(-20, 0, face.toStdString(), static_cast<std::uint8_t>(charset))
                   .Select(0)
                   .Add(SetBkMode, {1})
                   .Text(10, 30, bytes.toStdString())
                   .Build(100, 100));
    QVERIFY(InkOf(ours, 0).pixels > 20);
    const std::u16string text = unicode.toStdU16String();
    const std::u16string wideFace = QString::fromLatin1(face).toStdU16String();
    QCOMPARE(ours, Render(EmfWithFont(20, wideFace.c_str(), static_cast<std::uint32_t>(charset))
                              .Add(EmrExtTextOutW, WideText(text.c_str()))
                              .Build()));
}

void MetafileGeometryTest::horizontalGradientRunsBetweenItsCorners() {
    // Red at x 0 to blue at x 100, each channel 16 bits.
    const QImage image =
        Render(EmfWriter()
                   .Add(EmrGradientFill, {0, 0, 100, 100, 2, 1, 0, 0, 0, 0xFF00, 0xFF000000, 100,
                                          100, 0, 0xFF00FF00, 0, 1})
                   .Build());
    QCOMPARE(image.pixel(0, 50), qRgb(255, 0, 0));
    int lastRed = 256;
    for (int x = 0; x < 100; x += 9) {
        const QColor colour = image.pixelColor(x, 50);
        QVERIFY(colour.red() < lastRed);
        QCOMPARE(colour.red() + colour.blue(), 255);
        lastRed = colour.red();
    }
    QVERIFY(image.pixelColor(99, 50).blue() >= 250);
}

void MetafileGeometryTest::shrunkBitmapsByStretchMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("columns");      // one black column in three, else one row in three
    QTest::addColumn<QList<int>>("greys");  // the greys the shrunk bitmap may hold
    // Halftone averages each 3 x 3 block: a third black is grey 170 throughout.
    QTest::newRow("halftone, columns") << 4 << true << QList<int>{170};
    QTest::newRow("halftone, rows") << 4 << false << QList<int>{170};
    // The other modes keep whole source pixels.
    QTest::newRow("colour on colour, columns") << 3 << true << QList<int>{0, 255};
}

void MetafileGeometryTest::shrunkBitmapsByStretchMode() {
    QFETCH(int, mode);
    QFETCH(bool, columns);
    QFETCH(QList<int>, greys);
    const auto ink = [columns](int x, int y) { return (columns ? x : y) % 3 == 0; };
    const QRect destination(10, 10, 20, 10);
    const QImage image =
        Render(WmfWriter()
                   .Add(SetStretchBltMode, {static_cast<std::int16_t>(mode)})
                   .Add(StretchDib, StretchedBitmap(QSize(60, 30), ink, destination))
                   .Build(100, 100));
    for (int y = destination.top(); y <= destination.bottom(); ++y)
        for (int x = destination.left(); x <= destination.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            const bool expected = std::any_of(greys.begin(), greys.end(),
                                              [grey](int g) { return std::abs(grey - g) <= 2; });
            QVERIFY2(expected, qPrintable(QString("grey %1 at %2, %3").arg(grey).arg(x).arg(y)));
        }
    QCOMPARE(qGray(image.pixel(9, 9)), 255);
    QCOMPARE(qGray(image.pixel(30, 20)), 255);
}

void MetafileGeometryTest::floodFillStopsWhereGdiStops_data() {
    QTest::addColumn<pixaro::Bytes>("file");
    QTest::addColumn<QRect>("red");  // where the fill is, empty: nowhere
    // A black outline from 10, 10 to 49, 39, then a red brush.
    const auto framed = [] {
        return std::move(
            PenAndBrush(true, BsNull, 0).Rect(10, 10, 50, 40).Brush(BsSolid, Red, 0).Select(2));
    };
    const QRect inside(QPoint(11, 11), QPoint(48, 38));
    QTest::newRow("up to the border colour")
        << framed().Add(FloodFill, {0, 0, 20, 20}).Build(100, 100) << inside;
    QTest::newRow("over the surface colour")
        << framed().Add(ExtFloodFill, {1, -1, 0xFF, 20, 20}).Build(100, 100) << inside;
    QTest::newRow("started on the border")
        << framed().Add(FloodFill, {0, 0, 10, 20}).Build(100, 100) << QRect();
    QTest::newRow("surface colour not under the start")
        << framed().Add(ExtFloodFill, {1, 0, 0, 20, 20}).Build(100, 100) << QRect();
    QTest::newRow("enhanced, over the surface colour") << FloodFilledFrame() << inside;
}

void MetafileGeometryTest::floodFillStopsWhereGdiStops() {
    QFETCH(pixaro::Bytes, file);
    QFETCH(QRect, red);
    const QImage image = Render(file);
    QRect box;
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                box |= QRect(x, y, 1, 1);
                ++pixels;
            }
    QCOMPARE(box, red);
    QCOMPARE(pixels, red.width() * red.height());
    QCOMPARE(image.pixel(10, 10), qRgb(0, 0, 0));
}

void MetafileGeometryTest::maskedAndParallelogramBlits_data() {
    // A 20 x 20 red bitmap at 10, 10 over a blue page with a blue brush; the mask's left
    // half set. What the destination's left and right halves show.
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<std::vector<std::uint32_t>>("record");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    const Dib red = DibOf(QSize(20, 20), 24, [](int, int) { return qRgb(255, 0, 0); });
    const Dib mask = DibOf(QSize(20, 20), 1, [](int x, int) { return x < 10 ? 0xFFFFFFu : 0u; });
    const std::uint32_t one = EmfWriter::Float(1);
    // Bounds, destination 10, 10, 20 x 20, raster operation, source 0, 0, its transform and
    // colour, then the source's usage and slots, mask origin 0, 0, usage and slots.
    const auto maskBlt = [&](std::uint32_t rop, const Dib& withMask) {
        return WithBitmaps({0, 0, 0, 0, 10, 10, 20, 20, rop, 0, 0, one, 0, 0, one,
                            0, 0, 0, 0, 0,  0,  0,  0,  0,   0, 0, 0,   0, 0, 0},
                           red, 19, withMask, 26);
    };
    const QRgb redRgb = qRgb(255, 0, 0), blueRgb = qRgb(0, 0, 255), blackRgb = qRgb(0, 0, 0);
    const QRgb magenta = qRgb(255, 0, 255), yellow = qRgb(255, 255, 0);
    QTest::newRow("mask blit, no mask")
        << std::uint32_t(EmrMaskBlt) << maskBlt(0xCC0020, {}) << redRgb << redRgb;
    QTest::newRow("mask blit, copy where set")
        << std::uint32_t(EmrMaskBlt) << maskBlt(0xAACC0020, mask) << redRgb << blueRgb;
    QTest::newRow("mask blit, copy alone: black where clear")
        << std::uint32_t(EmrMaskBlt) << maskBlt(0xCC0020, mask) << redRgb << blackRgb;
    QTest::newRow("mask blit, copy where clear")
        << std::uint32_t(EmrMaskBlt) << maskBlt(0xCCAA0029, mask) << blueRgb << redRgb;
    QTest::newRow("mask blit, source inverts where set")
        << std::uint32_t(EmrMaskBlt) << maskBlt(0xAA660046, mask) << magenta << blueRgb;
    QTest::newRow("mask blit, source paints where set, destination inverts where clear")
        << std::uint32_t(EmrMaskBlt) << maskBlt(0x55EE0086, mask) << magenta << yellow;
    QTest::newRow("bit blit, brush and source (MERGECOPY)")
        << std::uint32_t(EmrBitBlt) << BitBltRecord(0xC000CA, red) << blackRgb << blackRgb;
    QTest::newRow("bit blit, source equal to destination (DSxn)")
        << std::uint32_t(EmrBitBlt) << BitBltRecord(0x990066, red) << qRgb(0, 255, 0)
        << qRgb(0, 255, 0);
    QTest::newRow("bit blit without a bitmap, brush not destination (PDna)")
        << std::uint32_t(EmrBitBlt) << BitBltRecord(0x500325, {}) << blackRgb << blackRgb;
    // Corners 10, 10; 30, 10; 10, 30, then the source rectangle 0, 0, 20 x 20.
    const auto plgBlt = [&](std::vector<std::uint32_t> corners, const Dib& withMask) {
        std::vector<std::uint32_t> fixed = {0, 0, 0, 0};
        fixed.insert(fixed.end(), corners.begin(), corners.end());
        fixed.insert(fixed.end(), {0, 0, 20, 20, one, 0, 0, one, 0, 0, 0, 0, 0,
                                   0, 0, 0,  0,  0,   0, 0, 0,   0, 0, 0, 0});
        return WithBitmaps(fixed, red, 22, withMask, 29);
    };
    QTest::newRow("parallelogram blit as a square")
        << std::uint32_t(EmrPlgBlt) << plgBlt({10, 10, 30, 10, 10, 30}, {}) << redRgb << redRgb;
    QTest::newRow("parallelogram blit, mirrored")
        << std::uint32_t(EmrPlgBlt) << plgBlt({30, 10, 10, 10, 30, 30}, {}) << redRgb << redRgb;
    QTest::newRow("parallelogram blit through a mask")
        << std::uint32_t(EmrPlgBlt) << plgBlt({10, 10, 30, 10, 10, 30}, mask) << redRgb << blueRgb;
}

void MetafileGeometryTest::maskedAndParallelogramBlits() {
    QFETCH(std::uint32_t, type);
    QFETCH(std::vector<std::uint32_t>, record);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);
    const QImage image = Render(BluePage().Add(type, record).Build());
    const QRect leftHalf(10, 10, 10, 20), rightHalf(20, 10, 10, 20);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            QCOMPARE(image.pixel(x, y), leftHalf.contains(x, y)    ? left
                                        : rightHalf.contains(x, y) ? right
                                                                   : qRgb(0, 0, 255));
}

void MetafileGeometryTest::printedAsDrawnInMemory_data() {
    QTest::addColumn<pixaro::Bytes>("file");
    QTest::newRow("plain outline")
        << PenAndBrush(true, BsNull, 0).Rect(10, 10, 50, 40).Build(100, 100);
    AddFilesReadingBack();
}

// Whether the pixel and its eight neighbours have one colour.
bool Uniform(const QImage& image, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) != image.pixel(x, y))
                return false;
    return true;
}

// A printer cannot read back what lies beneath; the page shows what memory does. The
// rasteriser smooths the edges of placed pictures, so pixels next to another colour are
// left out.
void MetafileGeometryTest::printedAsDrawnInMemory() {
    QFETCH(pixaro::Bytes, file);
    const QImage expected = Render(file);
    const QImage printed = PrintedAt72Dpi(file);
    QCOMPARE(printed.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            if (!Uniform(expected, x, y)) continue;
            const QRgb want = expected.pixel(x, y), got = printed.pixel(x, y);
            const int off =
                std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                          std::abs(qBlue(want) - qBlue(got))});
            QVERIFY2(
                off <= 8,
                qPrintable(
                    QString("%1 for %2 at %3, %4").arg(got, 0, 16).arg(want, 0, 16).arg(x).arg(y)));
        }
}

// A picture of two pixels a point is drawn as one of twice the size.
void MetafileGeometryTest::denserPicturesAsDrawnAtTheirPixels() {
    QFETCH(pixaro::Bytes, file);
    QImage dense(200, 200, QImage::Format_RGB32);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::white);
    QPainter painter(&dense);
    pixaro::DecodeMetafile(file)->Draw(painter, QRect(0, 0, 100, 100));
    painter.end();
    dense.setDevicePixelRatio(1);
    QCOMPARE(dense, Render(file, QSize(200, 200)));
}

QTEST_MAIN(MetafileGeometryTest)
#include "test_metafile_geometry.moc"
