// The player's GDI rules, each on a small metafile written here record by record.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "catalogue/Error.h"
#include "picture/Graphic.h"

namespace {

// Record functions used below.
enum : std::uint16_t {
    // The high byte is often the number of parameter words, as with Pie (8) and SaveDc (0), but it
    // is no rule: CreatePenIndirect has 2 there and is written with five words.
    SetBkColor = 0x0201,
    SetBkMode = 0x0102,
    SetPolyFillMode = 0x0106,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    // Takes y before x, as LineTo and SetWindowOrg do.
    MoveTo = 0x0214,
    LineTo = 0x0213,
    IntersectClipRect = 0x0416,
    Rectangle = 0x041B,
    Pie = 0x081A,
    SaveDc = 0x001E,
    RestoreDc = 0x0127,
    // Unlike the fixed-size drawing records, its points are stored with x before y.
    PolyPolygon = 0x0538,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    CreatePenIndirect = 0x02FA,
    CreateBrushIndirect = 0x02FC,
};

// Splits a 32-bit colour into the words a record holds. Blue, 0xFF0000, gives 0 here and 0xFF from
// High. The cast to a signed word keeps the bits, and Add casts them back.
std::int16_t Low(std::uint32_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }
std::int16_t High(std::uint32_t value) { return static_cast<std::int16_t>(value >> 16); }

// A placeable metafile with a 0..1000 box at 1000 units per inch (96 × 96 pixels).
class WmfWriter {
  public:
    // Parameters are written just as given, so callers list them in file order, which for many
    // functions is the reverse of the GDI argument order. Returning the writer allows chaining.
    WmfWriter& Add(std::uint16_t function, std::initializer_list<std::int16_t> parameters) {
        // The size counts 16-bit words and includes its own two and the function word. Select(1)
        // therefore has size 4.
        Word32(static_cast<std::uint32_t>(3 + parameters.size()));
        Word(function);
        for (std::int16_t parameter : parameters) Word(static_cast<std::uint16_t>(parameter));
        return *this;
    }
    // The width is stored as a point, hence the 0 for its unused y before the colour.
    WmfWriter& Pen(std::uint16_t style, std::int16_t width, std::uint32_t colour) {
        return Add(CreatePenIndirect,
                   {static_cast<std::int16_t>(style), width, 0, Low(colour), High(colour)});
    }
    // The hatch matters for hatched brushes; callers with a solid or null brush pass 0.
    WmfWriter& Brush(std::uint16_t style, std::uint32_t colour, std::uint16_t hatch) {
        return Add(CreateBrushIndirect, {static_cast<std::int16_t>(style), Low(colour),
                                         High(colour), static_cast<std::int16_t>(hatch)});
    }
    // Slots are not named when objects are created: a new object takes the lowest free one, so
    // callers count creations from 0. The index is signed so that tests can pass bad values such
    // as -2.
    WmfWriter& Select(std::int16_t index) { return Add(SelectObject, {index}); }
    // Takes the usual order and reverses it for the file. Records added directly, such as Pie,
    // must be reversed by the caller.
    WmfWriter& Rect(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
        return Add(Rectangle, {bottom, right, top, left});
    }

    // Puts 22 bytes of placeable header and 18 of standard header before the records and an end
    // record after them. The writer is left unchanged.
    pixaro::Bytes Build(std::int16_t boxRight = 1000, std::int16_t boxBottom = 1000) const {
        // The key comes first with its low word leading, then a handle, the box as left, top,
        // right and bottom, the units per inch and two reserved words.
        std::vector<std::uint16_t> header = {0xCDD7,
                                             0x9AC6,
                                             0,
                                             0,
                                             0,
                                             static_cast<std::uint16_t>(boxRight),
                                             static_cast<std::uint16_t>(boxBottom),
                                             1000,
                                             0,
                                             0};
        // XOR of the ten words before it. A change to one of them without a new checksum makes the
        // file invalid, which headerChecks relies on.
        std::uint16_t checksum = 0;
        for (std::uint16_t word : header) checksum ^= word;
        header.push_back(checksum);
        // Type 1, a header of 9 words and version 0x300, with 8 object slots. The file size and
        // largest record size stay 0, so these files decode only as long as the player does not
        // insist on them.
        const std::vector<std::uint16_t> standard = {1, 9, 0x300, 0, 0, 8, 0, 0, 0};
        pixaro::Bytes bytes;
        for (std::uint16_t word : header) Append(bytes, word);
        for (std::uint16_t word : standard) Append(bytes, word);
        bytes.insert(bytes.end(), records_.begin(), records_.end());
        // The end record: a size of 3 words, low half first, and function 0.
        for (std::uint16_t word : {std::uint16_t{3}, std::uint16_t{0}, std::uint16_t{0}})
            Append(bytes, word);
        return bytes;
    }

  private:
    // Writes the low byte first whatever the host's byte order, so 0xCDD7 becomes D7 CD.
    static void Append(pixaro::Bytes& bytes, std::uint16_t word) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    void Word(std::uint16_t word) { Append(records_, word); }
    void Word32(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }

    // Holds encoded records without headers or end record; Build adds those to its own copy.
    pixaro::Bytes records_;
};

// An enhanced metafile whose frame is one inch on a reference device of 100 pixels per
// inch: 100 × 100 pixels, one device pixel per pixel.
class EmfWriter {
  public:
    // Here the size counts bytes and includes the 8 of type and size, so one parameter gives 12.
    // Parameters are 32 bits wide, which keeps records a multiple of 4 bytes long as the format
    // requires.
    EmfWriter& Add(std::uint32_t type, std::initializer_list<std::uint32_t> parameters) {
        Put(records_, type);
        Put(records_, static_cast<std::uint32_t>(8 + 4 * parameters.size()));
        for (std::uint32_t parameter : parameters) Put(records_, parameter);
        return *this;
    }
    // Copies the bits instead of converting the value: 0.5 becomes 0x3F000000, where a conversion
    // would give 0.
    static std::uint32_t Float(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    pixaro::Bytes Build() const {
        pixaro::Bytes bytes;
        // These 22 values make up the 88 bytes given as the header's size. The frame of 2540
        // hundredths of a millimetre is one inch, and 1000 pixels over 254 mm is 100 pixels per
        // inch. The byte, record and handle counts stay 0.
        const std::vector<std::uint32_t> header = {1,    88,   0,          0,       99,  99, 0, 0,
                                                   2540, 2540, 0x464D4520, 0x10000, 0,   0,  0, 0,
                                                   0,    0,    1000,       1000,    254, 254};
        for (std::uint32_t value : header) Put(bytes, value);
        bytes.insert(bytes.end(), records_.begin(), records_.end());
        // The end record has type 14 and 20 bytes, no palette entries, and its size repeated as
        // the last value.
        for (std::uint32_t value : {14u, 20u, 0u, 16u, 20u}) Put(bytes, value);
        return bytes;
    }

  private:
    static void Put(pixaro::Bytes& bytes, std::uint32_t value) {
        // Lowest byte first. The loop ends before a shift of 32, which would be undefined for a
        // 32-bit value.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }

    pixaro::Bytes records_;
};

// GDI colours keep red in the low byte, the reverse of qRgb, so the Red written to a file is
// checked as qRgb(255, 0, 0).
constexpr std::uint32_t Red = 0x0000FF, Blue = 0xFF0000, Black = 0;
constexpr std::uint16_t PsNull = 5, BsSolid = 0, BsNull = 1, BsHatched = 2, HsHorizontal = 0;

// Stretches the picture over the whole image, so the 1000-unit box of WmfWriter comes to 10 units
// per pixel although its own size is 96 pixels. A file that fails to decode throws out of here.
QImage Render(const pixaro::Bytes& file, QSize size = QSize(100, 100)) {
    const auto graphic = pixaro::DecodeMetafile(file);
    // This format has no alpha, so pixel() returns alpha 255 and compares equal to qRgb values.
    // White marks what the picture left untouched.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic->Draw(painter, image.rect());
    return image;
}

// Compares exactly, so colours mixed by antialiasing are left out of the count.
int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

}  // namespace

// The slots are found through the meta-object that Q_OBJECT declares, and those ending in _data
// feed the test they are named after.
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
    // The offsets follow the layout from Build: key at 0, box at 6, checksum at 20, and the
    // standard header's type at 22, which the checksum does not cover.
    QTest::newRow("key") << 0 << false;
    QTest::newRow("bounding box without checksum") << 6 << false;
    QTest::newRow("checksum") << 20 << false;
    QTest::newRow("metafile type") << 22 << false;
}

void MetafilePlayerTest::headerChecks() {
    QFETCH(int, byteToDamage);
    QFETCH(bool, valid);
    pixaro::Bytes file = WmfWriter().Build();
    // Flips one bit. At offset 22 the type 1 turns into 0x41.
    if (byteToDamage >= 0) file[static_cast<std::size_t>(byteToDamage)] ^= 0x40;
    try {
        const auto graphic = pixaro::DecodeMetafile(file);
        // A damaged file that decodes gets this far and fails. A good file that throws fails in
        // the handler instead.
        QVERIFY(valid);
        QCOMPARE(graphic->Width(), 96);
        QCOMPARE(graphic->Height(), 96);
    } catch (const pixaro::Error& error) {
        QVERIFY(!valid);
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Metadatei ist ungültig"));
    }
}

// The rectangle covers 20 to 80 in pixels, and the 50-unit pen would be 5 pixels wide if its null
// style were missed.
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

// Both records hold y first, so the line goes down the image at x = 500, which is column 50.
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
    // Red is the background colour set in the file; white is the page that Render paints
    // beforehand.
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
    // The limits are loose on purpose, since neither the spacing nor the phase of the hatch is
    // under test.
    QVERIFY(CountPixels(image, qRgb(0, 0, 255)) > 500);
    QVERIFY(CountPixels(image, gap) > 5000);
}

void MetafilePlayerTest::polygonFillMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRgb>("centre");
    // The centre lies inside both squares. Alternate mode counts two crossings, an even number,
    // and leaves it empty; winding mode adds two turns in the same direction and fills it.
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

// In file order the first pair is the end point (500, -5000) and the second the start point (9000,
// 500), y leading in both. The last four words are the ellipse's box, here the full 1000 units.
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

// The save happens with red selected and blue is chosen afterwards. Restoring -1 returns to the
// latest save, which also empties the stack for the -3 that follows.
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

// Index 700 is far beyond the 8 slots in the header. After the bad records the red brush must
// still be selected, and deleting slot 0 makes room for the blue brush.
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

// In pixels the clip is 0 to 50 both ways. Moving the origin to x = 500 shifts the rectangle to
// -50 to 60 across, so it still covers the clip and its overlap is exactly 2500 pixels.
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
    // EMF numbers its records differently from WMF. These names hide the file-level Rectangle and
    // SelectObject inside this function, so an EmfWriter here gets the EMF types.
    enum : std::uint32_t {
        Rectangle = 43,
        SelectObject = 37,
        CreateBrush = 39,
        SetWorldTransform = 35,
        ModifyWorldTransform = 36,
        BeginPath = 59,
        EndPath = 60,
        FillPath = 62,
    };
    constexpr std::uint32_t NullPen = 0x80000008;
    const float half = 0.5f, one = 1.0f, none = 0.0f;
    const auto f = EmfWriter::Float;
    // The brush has handle 1 because EMF keeps 0 for the metafile itself. The path's rectangle is
    // collected and not drawn until FillPath, whose empty bounds do not limit the fill.
    const QImage image = Render(
        EmfWriter()
            .Add(SelectObject, {NullPen})
            .Add(CreateBrush, {1, BsSolid, Red, 0})
            .Add(SelectObject, {1})
            .Add(SelectObject, {2})  // no such object: ignored
            .Add(SetWorldTransform, {f(half), f(none), f(none), f(half), f(none), f(none)})
            .Add(Rectangle, {0, 0, 100, 100})
            .Add(ModifyWorldTransform, {f(one), f(none), f(none), f(one), f(none), f(none), 1})
            .Add(BeginPath, {})
            .Add(Rectangle, {70, 70, 100, 100})
            .Add(EndPath, {})
            .Add(FillPath, {0, 0, 0, 0})
            .Build());
    QCOMPARE(image.pixel(25, 25), qRgb(255, 0, 0));
    // Lies in the gap between the halved rectangle, which ends at 50, and the path, which starts
    // at 70.
    QCOMPARE(image.pixel(60, 60), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(85, 85), qRgb(255, 0, 0));
    QCOMPARE(CountPixels(image, qRgb(0, 0, 0)), 0);
}

// Supplies main and the application object; the moc output after it completes the class defined
// above.
QTEST_MAIN(MetafilePlayerTest)
#include "tst_MetafilePlayer.moc"
