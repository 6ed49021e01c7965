// The player's GDI rules, each on a small metafile written here record by record.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdint>

#include "base/Error.h"
#include "picture/Graphic.h"
#include "tests/metafile/MetafileWriters.h"

using namespace pixaro::test;

namespace {

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

}  // namespace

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
};

void MetafilePlayerTest::headerChecks_data() {
    QTest::addColumn<int>("byteToDamage");
    QTest::addColumn<bool>("valid");
    QTest::newRow("intact") << -1 << true;
    QTest::newRow("key") << 0 << false;
    QTest::newRow("bounding box without checksum") << 6 << false;
    QTest::newRow("checksum") << 20 << false;
    QTest::newRow("metafile type") << 22 << false;
}

void MetafilePlayerTest::headerChecks() {
    QFETCH(int, byteToDamage);
    QFETCH(bool, valid);
    pixaro::Bytes file = WmfWriter().Build();
    if (byteToDamage >= 0) file[static_cast<std::size_t>(byteToDamage)] ^= 0x40;
    try {
        const auto graphic = pixaro::DecodeMetafile(file);
        QVERIFY(valid);
        QCOMPARE(graphic->Width(), 96);
        QCOMPARE(graphic->Height(), 96);
    } catch (const pixaro::Error& error) {
        QVERIFY(!valid);
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Metadatei ist ungültig"));
    }
}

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

void MetafilePlayerTest::zeroWidthPenIsOnePixel() {
    // 1000 units on 100 pixels: a pen of one unit would be a tenth of a pixel wide.
    const QImage image = Render(WmfWriter()
                                    .Pen(0, 1, Black)
                                    .Select(0)
                                    .Add(MoveTo, {0, 500})
                                    .Add(LineTo, {1000, 500})
                                    .Build());
    for (int x = 0; x < 100; ++x) QCOMPARE(qGray(image.pixel(x, 50)) < 100, x == 50);
}

void MetafilePlayerTest::hatchGapsFollowBackgroundMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRgb>("gap");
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
    QVERIFY(CountPixels(image, qRgb(0, 0, 255)) > 500);
    QVERIFY(CountPixels(image, gap) > 5000);
}

void MetafilePlayerTest::polygonFillMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRgb>("centre");
    QTest::newRow("alternate") << 1 << qRgb(255, 255, 255);
    QTest::newRow("winding") << 2 << qRgb(255, 0, 0);
}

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
    QCOMPARE(image.pixel(20, 50), qRgb(255, 0, 0));
}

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
    QCOMPARE(image.pixel(70, 30), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(30, 30), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(30, 70), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(70, 70), qRgb(255, 255, 255));
}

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
    QCOMPARE(image.pixel(75, 50), qRgb(0, 0, 255));
}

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
    QCOMPARE(image.pixel(25, 75), qRgb(255, 255, 255));
    QCOMPARE(CountPixels(image, qRgb(255, 0, 0)), 50 * 50);
}

void MetafilePlayerTest::emfWorldTransformStockObjectsAndPaths() {
    constexpr std::uint32_t NullPen = 0x80000008;
    const float half = 0.5f, one = 1.0f, none = 0.0f;
    const auto f = EmfWriter::Float;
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
    QCOMPARE(CountPixels(image, qRgb(0, 0, 0)), 0);
}

QTEST_MAIN(MetafilePlayerTest)
#include "test_metafile_player.moc"
