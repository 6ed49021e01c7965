// The player's GDI rules, each on a small metafile written here record by record.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdint>
#include <cstdlib>

#include "base/Error.h"
#include "picture/Graphic.h"
#include "tests/metafile/MetafileWriters.h"

using namespace pixaro::test;

namespace {

namespace plus = pixaro::metafile::emfplus;

// Each channel may differ by up to 39, which lets through blended edges and gradients. The
// gradient row's probe at x = 3 is about (247, 0, 8), close enough to red. Alpha is not compared.
bool Near(QRgb pixel, QColor expected) {
    return std::abs(qRed(pixel) - expected.red()) < 40 &&
           std::abs(qGreen(pixel) - expected.green()) < 40 &&
           std::abs(qBlue(pixel) - expected.blue()) < 40;
}

// EMF+ object record flags: the object's kind and its slot.
std::uint16_t ObjectFlags(std::uint8_t kind, std::uint8_t slot) {
    // The slot fills the low byte and the kind the high byte, so an out-of-range slot such as 70
    // still leaves the kind intact. The cast undoes the promotion to int.
    return static_cast<std::uint16_t>(kind << 8 | slot);
}

// With this flag set, a fill record's brush word is itself an ARGB colour. Without it the word is
// the slot of a brush object, as in the gradient row's FillPath.
constexpr std::uint16_t ColourBrush = 0x8000;

// Counts exact matches, so a pixel blended at an edge is not counted. A qRgb value has alpha 255,
// which an opaque image returns as well.
int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not run as a test
// but supplies the rows for the slot of the same name without the suffix.
class MetafilePlayerTest : public QObject {
    Q_OBJECT

  private slots:
    void headerChecks_data();
    void headerChecks();
    void nullPenDrawsNoOutline();
    void zeroWidthPenIsOnePixel();
    void hatchGapsFollowBackgroundMode_data();
    void hatchGapsFollowBackgroundMode();
    void polygonFillMode_data();
    void polygonFillMode();
    void pieRunsCounterClockwiseFromRadialPoints();
    void restoreDcBringsBackTheBrush();
    void badObjectIndexesAreIgnored();
    void clipStaysOnTheDevice();
    void emfWorldTransformStockObjectsAndPaths();
    void emfPlusShapesLandWhereTheyWereDrawn_data();
    void emfPlusShapesLandWhereTheyWereDrawn();
    void emfPlusIsIgnoredBesideGdiDrawing();
    void damagedEmfPlusRecordsAreSkipped();
    void emfPlusStringStartsAtItsLayoutBox();
};

void MetafilePlayerTest::headerChecks_data() {
    QTest::addColumn<int>("byteToDamage");
    QTest::addColumn<bool>("valid");
    // A negative offset means that no byte is changed, so this row checks that the undamaged file
    // decodes.
    QTest::newRow("intact") << -1 << true;
    QTest::newRow("key") << 0 << false;
    // Byte 6 begins the box in a placeable header. The box stays plausible after the change, so
    // the stored checksum is what gives the damage away.
    QTest::newRow("bounding box without checksum") << 6 << false;
    QTest::newRow("checksum") << 20 << false;
    QTest::newRow("metafile type") << 22 << false;
}

void MetafilePlayerTest::headerChecks() {
    QFETCH(int, byteToDamage);
    QFETCH(bool, valid);
    pixaro::Bytes file = WmfWriter().Build();
    // XOR with a non-zero mask is certain to change the byte, whatever value it held.
    if (byteToDamage >= 0) file[static_cast<std::size_t>(byteToDamage)] ^= 0x40;
    try {
        const auto graphic = pixaro::DecodeMetafile(file);
        // Reached when decoding did not throw, so a damaged row that decodes fails here.
        QVERIFY(valid);
        // A box one inch wide gives 96 pixels at 96 per inch.
        QCOMPARE(graphic->Width(), 96);
        QCOMPARE(graphic->Height(), 96);
    } catch (const pixaro::Error& error) {
        QVERIFY(!valid);
        // The exact German message is part of the expectation, so rewording it in the decoder
        // means changing it here too. The bytes of what() are read as UTF-8 because of the umlaut.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Metadatei ist ungültig"));
    }
}

// The pen is given a width of 50 units, 5 pixels here, so a player that heeded the width and
// missed the null style would leave black pixels. Objects take slots in order of creation: the pen
// gets 0 and the brush 1.
void MetafilePlayerTest::nullPenDrawsNoOutline() {
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 50, Black)
                                    .Select(0)
                                    .Brush(BsSolid, Red, 0)
                                    .Select(1)
                                    .Rect(200, 200, 800, 800)
                                    .Build());
    QCOMPARE(CountPixels(image, qRgb(0, 0, 0)), 0);
    QCOMPARE(image.pixel(50, 50), qRgb(255, 0, 0));
}

// WMF stores the y of a point before its x in these two records, so the line runs from (500, 0)
// down to (500, 1000) and is vertical.
void MetafilePlayerTest::zeroWidthPenIsOnePixel() {
    // 1000 units on 100 pixels: a pen of one unit would be a tenth of a pixel wide.
    const QImage image = Render(WmfWriter()
                                    .Pen(0, 1, Black)
                                    .Select(0)
                                    .Add(MoveTo, {0, 500})
                                    .Add(LineTo, {1000, 500})
                                    .Build());
    // Walks along row 50, across the line. Just column 50 may be dark, which rules out both a line
    // that faded away and one that spread to a neighbour.
    for (int x = 0; x < 100; ++x) QCOMPARE(qGray(image.pixel(x, 50)) < 100, x == 50);
}

void MetafilePlayerTest::hatchGapsFollowBackgroundMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRgb>("gap");
    // Mode 2 paints the gaps in the background colour, which the test sets to red. Mode 1 leaves
    // the white page showing.
    QTest::newRow("opaque") << 2 << qRgb(255, 0, 0);
    QTest::newRow("transparent") << 1 << qRgb(255, 255, 255);
}

void MetafilePlayerTest::hatchGapsFollowBackgroundMode() {
    QFETCH(int, mode);
    QFETCH(QRgb, gap);
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 0, Black)
                                    .Select(0)
                                    .Add(SetBkMode, {static_cast<std::int16_t>(mode)})
                                    .Add(SetBkColor, {Low(Red), High(Red)})
                                    .Brush(BsHatched, Blue, HsHorizontal)
                                    .Select(1)
                                    .Rect(0, 0, 1000, 1000)
                                    .Build());
    // Counts are used instead of fixed positions, so the test does not depend on where the hatch
    // lines fall. Of 10000 pixels, more than 5% must be line and more than half gap.
    QVERIFY(CountPixels(image, qRgb(0, 0, 255)) > 500);
    QVERIFY(CountPixels(image, gap) > 5000);
}

void MetafilePlayerTest::polygonFillMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRgb>("centre");
    // A ray from the centre crosses two edges. Two is even, so alternate mode leaves a hole, while
    // both edges wind the same way and add up to a non-zero count for winding mode.
    QTest::newRow("alternate") << 1 << qRgb(255, 255, 255);
    QTest::newRow("winding") << 2 << qRgb(255, 0, 0);
}

// The PolyPolygon words are the number of polygons, the point count of each, then the points with
// x before y. On the image the outer square spans 10 to 90 and the inner one 30 to 70.
void MetafilePlayerTest::polygonFillMode() {
    QFETCH(int, mode);
    QFETCH(QRgb, centre);
    // Two squares drawn in the same direction, one inside the other.
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 0, Black)
                                    .Select(0)
                                    .Brush(BsSolid, Red, 0)
                                    .Select(1)
                                    .Add(SetPolyFillMode, {static_cast<std::int16_t>(mode)})
                                    .Add(PolyPolygon, {2, 4, 4, 100, 100, 900, 100, 900, 900, 100,
                                                       900, 300, 300, 700, 300, 700, 700, 300, 700})
                                    .Build());
    QCOMPARE(image.pixel(50, 50), centre);
    // This pixel lies between the two squares, where both modes fill.
    QCOMPARE(image.pixel(20, 50), qRgb(255, 0, 0));
}

// The words run backwards from the usual argument order: end point y and x, start point y and x,
// then bottom, right, top, left. The pie thus starts towards (9000, 500) and ends towards (500,
// -5000).
void MetafilePlayerTest::pieRunsCounterClockwiseFromRadialPoints() {
    // Radial points far outside the ellipse: only their directions count. From the right
    // (east) counter-clockwise to the top (north) is the upper right quarter.
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 0, Black)
                                    .Select(0)
                                    .Brush(BsSolid, Red, 0)
                                    .Select(1)
                                    .Add(Pie, {-5000, 500, 500, 9000, 1000, 1000, 0, 0})
                                    .Build());
    // The four probes sit 20 pixels from the centre on each axis, one in each quarter and well
    // inside the radius of 50. Running clockwise instead would fill the other three and leave this
    // one white.
    QCOMPARE(image.pixel(70, 30), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(30, 30), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(30, 70), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(70, 70), qRgb(255, 255, 255));
}

// The pen takes slot 0, red 1 and blue 2. Red is selected at the save and blue after it, so the
// first restore has to bring red back, and the second must not disturb it.
void MetafilePlayerTest::restoreDcBringsBackTheBrush() {
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 0, Black)
                                    .Select(0)
                                    .Brush(BsSolid, Red, 0)
                                    .Brush(BsSolid, Blue, 0)
                                    .Select(1)
                                    .Add(SaveDc, {})
                                    .Select(2)
                                    .Add(RestoreDc, {-1})
                                    .Add(RestoreDc, {-3})  // nothing saved: ignored
                                    .Rect(0, 0, 1000, 1000)
                                    .Build());
    QCOMPARE(image.pixel(50, 50), qRgb(255, 0, 0));
}

// The bad selects and the bad delete must leave the red brush of slot 1 selected. Creating the
// null brush does not select it either, so the left half is still drawn in red.
void MetafilePlayerTest::badObjectIndexesAreIgnored() {
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 0, Black)
                                    .Select(0)
                                    .Brush(BsSolid, Red, 0)
                                    .Select(1)
                                    .Select(700)
                                    .Add(DeleteObject, {-1})
                                    .Select(-2)
                                    .Brush(BsNull, Black, 0)  // takes the lowest free slot, 2
                                    .Add(DeleteObject, {0})
                                    .Brush(BsSolid, Blue, 0)  // fills slot 0 again
                                    .Rect(0, 0, 500, 1000)
                                    .Select(0)
                                    .Rect(500, 0, 1000, 1000)
                                    .Build());
    QCOMPARE(image.pixel(25, 50), qRgb(255, 0, 0));
    // Blue here shows that the deleted pen's slot was given to the next object created, since
    // Select(0) now finds the blue brush.
    QCOMPARE(image.pixel(75, 50), qRgb(0, 0, 255));
}

// IntersectClipRect holds bottom, right, top, left, so the clip is 0 to 500 both ways, or 50
// pixels. SetWindowOrg holds y before x and moves the origin to x = 500. The rectangle then covers
// x from -50 to 60 in pixels and the full height.
void MetafilePlayerTest::clipStaysOnTheDevice() {
    // The clip is set in one window and stays where it fell when the window moves.
    const QImage image = Render(WmfWriter()
                                    .Pen(PsNull, 0, Black)
                                    .Select(0)
                                    .Brush(BsSolid, Red, 0)
                                    .Select(1)
                                    .Add(IntersectClipRect, {500, 500, 0, 0})
                                    .Add(SetWindowOrg, {0, 500})
                                    .Add(SetWindowExt, {1000, 1000})
                                    .Rect(0, 0, 1100, 1000)  // reaches past the clip: no pen
                                    .Build());
    QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(75, 25), qRgb(255, 255, 255));
    // Inside the rectangle but below the clip, so white here proves that the clip is applied.
    QCOMPARE(image.pixel(25, 75), qRgb(255, 255, 255));
    // Had the clip moved with the window, it would have ended at x = 0 and no red would be left.
    QCOMPARE(CountPixels(image, qRgb(255, 0, 0)), 50 * 50);
}

void MetafilePlayerTest::emfWorldTransformStockObjectsAndPaths() {
    // The high bit marks a stock object, which needs no create record. Number 8 is the null pen.
    constexpr std::uint32_t NullPen = 0x80000008;
    const float half = 0.5f, one = 1.0f, none = 0.0f;
    const auto f = EmfWriter::Float;
    // The first rectangle is halved to 0 to 50. Mode 1 of the modify record resets the transform
    // to identity whatever matrix comes with it, so the path stays at 70 to 100. Without the reset
    // it would shrink to 35 to 50 and the probe at 85 would be white.
    const QImage image = Render(
        EmfWriter()
            .Add(EmrSelectObject, {NullPen})
            .Add(EmrCreateBrushIndirect, {1, BsSolid, Red, 0})
            .Add(EmrSelectObject, {1})
            .Add(EmrSelectObject, {2})  // no such object: ignored
            .Add(EmrSetWorldTransform, {f(half), f(none), f(none), f(half), f(none), f(none)})
            .Add(EmrRectangle, {0, 0, 100, 100})
            .Add(EmrModifyWorldTransform, {f(one), f(none), f(none), f(one), f(none), f(none), 1})
            .Add(EmrBeginPath, {})
            .Add(EmrRectangle, {70, 70, 100, 100})
            .Add(EmrEndPath, {})
            .Add(EmrFillPath, {0, 0, 0, 0})
            .Build());
    QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(60, 60), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(85, 85), qRgb(255, 0, 0));
    // Black would mean that the stock pen was not selected and the default pen drew outlines.
    QCOMPARE(CountPixels(image, qRgb(0, 0, 0)), 0);
}

// One expected colour at one pixel of the rendered image. A row of the EMF+ test carries a list of
// them.
struct Probe {
    QPoint at;
    QColor colour;
};
// Lets a test data column hold the list. It has to follow Probe and come before the first use of
// the list as a column type.
Q_DECLARE_METATYPE(QList<Probe>)

void MetafilePlayerTest::emfPlusShapesLandWhereTheyWereDrawn_data() {
    // Rows carry the finished file, so one test body serves shapes, clips, images and units alike.
    QTest::addColumn<pixaro::Bytes>("file");
    QTest::addColumn<QList<Probe>>("probes");
    // Coordinates go into the same list as integer words, so they are passed through this first.
    const auto f = EmfPlusWriter::Float;
    const QColor red(Qt::red), blue(Qt::blue), green(Qt::green), white(Qt::white);
    // The words are colour, number of rectangles, then x, y, width and height, which covers 10 to
    // 40 across and 10 to 30 down. Taking the last two as right and bottom would leave the probe
    // at 38, 28 white.
    QTest::newRow("filled rectangle")
        << EmfPlusWriter()
               .Add(plus::FillRects, ColourBrush, {0xFFFF0000, 1, f(10), f(10), f(30), f(20)})
               .Build()
        << QList<Probe>{{{12, 12}, red}, {{38, 28}, red}, {{42, 20}, white}, {{20, 32}, white}};
    // An ellipse of 0..20 under translate (40, 40) and scale 2, pen width 2: a ring from
    // 40 to 80 whose line is 4 pixels wide.
    QTest::newRow("stroked ellipse under translate and scale")
        << EmfPlusWriter()
               .Add(plus::Object, ObjectFlags(plus::PenObject, 0),
                    {0xDBC01002, 0, 0, 0, f(2), 0xDBC01002, 0, 0xFF0000FF})
               .Add(plus::TranslateWorldTransform, 0, {f(40), f(40)})
               .Add(plus::ScaleWorldTransform, 0, {f(2), f(2)})
               .Add(plus::DrawEllipse, 0, {f(0), f(0), f(20), f(20)})
               .Build()
        << QList<Probe>{{{60, 40}, blue},  {{40, 60}, blue},  {{79, 60}, blue},
                        {{60, 60}, white}, {{20, 20}, white}, {{85, 60}, white}};
    // A path of 16-bit points (a triangle, closed) filled with a gradient from red at
    // x = 0 to blue at x = 100.
    QTest::newRow("compressed path with a linear gradient")
        << EmfPlusWriter()
               .Add(plus::Object, ObjectFlags(plus::PathObject, 1),
                    {0xDBC01002, 3, 0x4000, 0, 100 << 16 | 100, 100 << 16, 0x00810100})
               .Add(plus::Object, ObjectFlags(plus::BrushObject, 2),
                    {0xDBC01002, 4, 0, 4, f(0), f(0), f(100), f(100), 0xFFFF0000, 0xFF0000FF, 0, 0})
               .Add(plus::FillPath, 1, {2})
               .Build()
        << QList<Probe>{{{3, 50}, red}, {{92, 97}, blue}, {{90, 10}, white}, {{50, 20}, white}};
    // Replaced by a rectangle, then intersected with another: only their overlap is filled.
    QTest::newRow("clip rectangles replaced and intersected")
        << EmfPlusWriter()
               .Add(plus::SetClipRect, 0, {f(0), f(0), f(50), f(100)})
               .Add(plus::SetClipRect, 1 << 8, {f(0), f(50), f(100), f(50)})
               .Add(plus::FillRects, ColourBrush, {0xFF00FF00, 1, f(0), f(0), f(100), f(100)})
               .Build()
        << QList<Probe>{{{25, 75}, green}, {{25, 25}, white}, {{75, 75}, white}};
    // A 2 × 2 bitmap of 32-bit pixels stretched over 20, 20 to 60, 60.
    QTest::newRow("bitmap image") << EmfPlusWriter()
                                         .Add(plus::Object, ObjectFlags(plus::ImageObject, 4),
                                              {0xDBC01002, 1, 2, 2, 8, 0x26200A, 0, 0xFFFF0000,
                                               0xFF00FF00, 0xFF0000FF, 0xFF000000})
                                         .Add(plus::DrawImage, 4,
                                              {0xFFFFFFFF, 2, f(0), f(0), f(2), f(2), f(20), f(20),
                                               f(40), f(40)})
                                         .Build()
                                  << QList<Probe>{{{25, 25}, red},   {{55, 25}, green},
                                                  {{25, 55}, blue},  {{55, 55}, Qt::black},
                                                  {{15, 40}, white}, {{65, 40}, white}};
    // Millimetres at 100 dpi: 10 mm are 39.4 pixels.
    QTest::newRow("page transform in millimetres")
        << EmfPlusWriter()
               .Add(plus::SetPageTransform, 6, {f(1)})
               .Add(plus::FillRects, ColourBrush, {0xFFFF0000, 1, f(10), f(10), f(10), f(10)})
               .Build()
        << QList<Probe>{{{41, 41}, red}, {{77, 77}, red}, {{37, 60}, white}, {{81, 60}, white}};
}

// The order of transform records shows in the ellipse row: a later transform applies to the points
// first, so x = 20 becomes 20 * 2 + 40 = 80. The other order would give (20 + 40) * 2 = 120, off
// the image.
void MetafilePlayerTest::emfPlusShapesLandWhereTheyWereDrawn() {
    QFETCH(pixaro::Bytes, file);
    QFETCH(QList<Probe>, probes);
    const QImage image = Render(file);
    for (const Probe& probe : probes) {
        const QRgb pixel = image.pixel(probe.at);
        // QFAIL leaves the function, so the first wrong probe is the one reported, with its
        // position and both colours.
        if (!Near(pixel, probe.colour))
            QFAIL(qPrintable(QString("at %1, %2: %3, expected %4")
                                 .arg(probe.at.x())
                                 .arg(probe.at.y())
                                 .arg(QColor(pixel).name(), probe.colour.name())));
    }
}

// GDI leaves EMF+ records alone, so a file with its own GDI drawing shows only that.
void MetafilePlayerTest::emfPlusIsIgnoredBesideGdiDrawing() {
    const auto f = EmfPlusWriter::Float;
    const QImage image =
        Render(EmfPlusWriter()
                   .Add(plus::FillRects, ColourBrush, {0xFFFF0000, 1, f(0), f(0), f(100), f(100)})
                   .Build(EmfWriter().Add(EmrRectangle, {20, 20, 60, 60})));
    // Nothing is selected in the file, so the rectangle gets the default black pen and white
    // brush. This pixel is on its left edge.
    QCOMPARE(image.pixel(20, 40), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(40, 40), qRgb(255, 255, 255));
    // The EMF+ fill would cover the entire image in red, so a single red pixel means that it was
    // played.
    QCOMPARE(CountPixels(image, qRgb(255, 0, 0)), 0);
}

// A record too short for what it names is skipped, bad object slots are ignored and the
// records after them still draw.
void MetafilePlayerTest::damagedEmfPlusRecordsAreSkipped() {
    // The first fill claims 1000 rectangles but brings two floats. Slots 70 and 200 lie past the
    // 64 that EMF+ offers, and the line record's point count would overflow 32 bits once
    // multiplied by the size of a point. The closing blue fill covers 10 to 20.
    const auto f = EmfPlusWriter::Float;
    const QImage image =
        Render(EmfPlusWriter()
                   .Add(plus::FillRects, ColourBrush, {0xFFFF0000, 1000, f(0), f(0)})
                   .Add(plus::Object, ObjectFlags(plus::PathObject, 70), {0xDBC01002, 1})
                   .Add(plus::FillPath, 200, {0xFFFF0000})
                   .Add(plus::DrawLines, 63, {0xFFFFFFFF})
                   .Add(plus::FillRects, ColourBrush, {0xFF0000FF, 1, f(10), f(10), f(10), f(10)})
                   .Build());
    QCOMPARE(image.pixel(15, 15), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(50, 50), qRgb(255, 255, 255));
}

// "MM" of a 20-pixel font from the box's corner at 50, 40: dark pixels right of and below
// the corner within about an em and a half, none elsewhere.
void MetafilePlayerTest::emfPlusStringStartsAtItsLayoutBox() {
    const auto f = EmfPlusWriter::Float;
    // The format value lies outside the object slots, so the string is drawn with no format
    // object.
    constexpr std::uint32_t PixelUnit = 2, NoFormat = 0xFFFFFFFF;
    // The low byte of the flags picks font slot 3, and the first word is opaque black. Two UTF-16
    // units share a word, the first in the low half. The layout box has no width or height, which
    // must neither clip nor wrap the text.
    const QImage image =
        Render(EmfPlusWriter()
                   .Add(plus::Object, ObjectFlags(plus::FontObject, 3),
                        {0xDBC01002, f(20), PixelUnit, 0, 0, 2, 'M' | 'M' << 16})
                   .Add(plus::DrawString, ColourBrush | 3,
                        {0xFF000000, NoFormat, 2, f(50), f(40), f(0), f(0), 'M' | 'M' << 16})
                   .Build());
    // Starts empty, and uniting an empty rectangle with a pixel gives that pixel, so the result is
    // the tight bounds of the dark pixels.
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) inked |= QRect(x, y, 1, 1);
    // Checked first, because the edges of an empty rectangle say nothing about position.
    QVERIFY2(!inked.isEmpty(), "nothing drawn");
    QVERIFY(inked.left() >= 50 && inked.left() <= 54);
    // Had y = 40 been taken as the baseline, the letters would stand above it and fail here. The
    // ranges leave room for the side bearings and ascent of different fonts.
    QVERIFY(inked.top() >= 40 && inked.top() <= 48);
    QVERIFY(inked.right() >= 70 && inked.right() <= 85);
    QVERIFY(inked.bottom() >= 52 && inked.bottom() <= 62);
}

// Creates the application object before the tests run, which drawing text with QPainter needs. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(MetafilePlayerTest)
#include "test_metafile_player.moc"
