#include <cmath>
#include <cstdint>
#include <optional>

#include "picture/metafile/Dib.h"
#include "picture/metafile/EmfPlusPlayer.h"
#include "picture/metafile/Players.h"
#include "picture/metafile/RecordTypes.h"

namespace pixaro::metafile {

namespace {

using namespace emf;

constexpr std::uint32_t StockObject = 0x80000000;
constexpr std::size_t MaxUserDashes = 16;

QPointF PointL(const ByteView& r, std::size_t offset) {
    return QPointF(r.I32(offset), r.I32(offset + 4));
}

QRectF RectL(const ByteView& r, std::size_t offset) {
    return QRectF(QPointF(r.I32(offset), r.I32(offset + 4)),
                  QPointF(r.I32(offset + 8), r.I32(offset + 12)));
}

QPolygonF Points(const ByteView& r, std::size_t offset, std::size_t count, bool small) {
    const std::size_t size = small ? 4 : 8;
    if (count > r.Size() / size || !r.Has(offset, count * size)) throw OutOfBounds{};
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = offset + i * size;
        points.append(small ? QPointF(r.I16(at), r.I16(at + 2)) : PointL(r, at));
    }
    return points;
}

// The point list of a POLY* record: bounds, count, points.
QPolygonF PolyPoints(const ByteView& r, bool small) { return Points(r, 28, r.U32(24), small); }

std::vector<QPolygonF> PolyPolyPoints(const ByteView& r, bool small) {
    const std::size_t polygons = r.U32(24);
    const std::size_t total = r.U32(28);
    if (polygons > r.Size() / 4) throw OutOfBounds{};
    std::size_t at = 32 + 4 * polygons;
    const QPolygonF all = Points(r, at, total, small);
    std::vector<QPolygonF> result;
    qsizetype used = 0;
    for (std::size_t i = 0; i < polygons; ++i) {
        const qsizetype count = r.U32(32 + 4 * i);
        if (count > all.size() - used) break;
        result.push_back(all.mid(used, count));
        used += count;
    }
    return result;
}

Region ReadRegionData(const ByteView& data) {
    Region region;
    const std::size_t headerSize = data.U32(0);
    const std::size_t count = data.U32(8);
    for (std::size_t i = 0; i < count && i < MaxRegionRects; ++i) {
        const std::size_t at = headerSize + 16 * i;
        if (!data.Has(at, 16)) break;
        const QRectF rect = RectL(data, at).normalized();
        region.rects.push_back(rect);
    }
    return region;
}

QImage BitmapOf(const ByteView& r, std::size_t infoOffsetAt, std::size_t bitsOffsetAt) {
    const std::size_t infoOffset = r.U32(infoOffsetAt), infoSize = r.U32(infoOffsetAt + 4);
    const std::size_t bitsOffset = r.U32(bitsOffsetAt), bitsSize = r.U32(bitsOffsetAt + 4);
    if (infoSize == 0 || !r.Has(infoOffset, infoSize)) return {};
    const ByteView bits =
        r.Has(bitsOffset, bitsSize) ? r.Sub(bitsOffset, bitsSize) : r.From(bitsOffset);
    return DecodeDib(r.Sub(infoOffset, infoSize), bits);
}

GdiObject StockObjectFor(std::uint32_t index) {
    switch (index & ~StockObject) {
        case 0:
            return Brush{BsSolid, Qt::white, 0, {}};
        case 1:
            return Brush{BsSolid, QColor(192, 192, 192), 0, {}};
        case 2:
            return Brush{BsSolid, QColor(128, 128, 128), 0, {}};
        case 3:
            return Brush{BsSolid, QColor(64, 64, 64), 0, {}};
        case 4:
            return Brush{BsSolid, Qt::black, 0, {}};
        case 5:
            return Brush{BsNull, Qt::black, 0, {}};
        case 6:
            return Pen{PsSolid, 0, Qt::white, {}, {}};
        case 7:
            return Pen{PsSolid, 0, Qt::black, {}, {}};
        case 8:
            return Pen{PsNull, 0, Qt::black, {}, {}};
        case 18:
            return Brush{BsSolid, Qt::white, 0, {}};
        case 19:
            return Pen{PsSolid, 0, Qt::black, {}, {}};
        default:
            return LogicalFont{};
    }
}

// The region data of a region record: its size at `sizeAt`, the data at `dataAt`.
Region RegionOf(const ByteView& r, std::size_t sizeAt, std::size_t dataAt) {
    const std::size_t size = r.U32(sizeAt);
    return size > 0 && r.Has(dataAt, size) ? ReadRegionData(r.Sub(dataAt, size)) : Region{};
}

DecodedText TextOf(const ByteView& characters, bool wide, const LogicalFont& font) {
    if (!wide) return DecodeAnsiText(characters, font);
    QString text;
    text.reserve(static_cast<qsizetype>(characters.Size() / 2));
    for (std::size_t i = 0; i + 1 < characters.Size(); i += 2)
        text.append(QChar(characters.U16(i)));
    text = MapSymbolText(text, font);
    // A symbol's picture may take two units where its code took one.
    std::vector<std::size_t> perUnit;
    for (const QChar unit : text) perUnit.push_back(unit.isLowSurrogate() ? 0 : 1);
    return {text, perUnit};
}

bool IsCreateRecord(std::uint32_t type) {
    switch (type) {
        case EmrCreatePen:
        case EmrCreateBrushIndirect:
        case EmrCreatePalette:
        case EmrExtCreateFontIndirectW:
        case EmrCreateMonoBrush:
        case EmrCreateDibPatternBrushPt:
        case EmrExtCreatePen:
            return true;
        default:
            return false;
    }
}

class EmfPlayer {
  public:
    explicit EmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    // False for a record we do not play.
    bool Play(std::uint32_t type, const ByteView& r);

  private:
    // One EMRTEXT structure of a text record, starting at `at`.
    void Text(const ByteView& r, std::size_t at, bool wide);
    void PolyText(const ByteView& r, bool wide);
    void PolyDraw(const ByteView& r, bool small);
    void SmallText(const ByteView& r);
    void GradientFill(const ByteView& r);
    void BlendedBitmap(std::uint32_t type, const ByteView& r);
    void MaskedBitmap(const ByteView& r);
    void ParallelogramBitmap(const ByteView& r);
    void CreateExtPen(const ByteView& r);
    void ClipRegion(const ByteView& r);

    Canvas& canvas_;
};

bool EmfPlayer::Play(std::uint32_t type, const ByteView& r) {
    switch (type) {
        case EmrSetWindowExtEx:
            canvas_.SetWindowExt(PointL(r, 8));
            break;
        case EmrSetWindowOrgEx:
            canvas_.SetWindowOrg(PointL(r, 8));
            break;
        case EmrSetViewportExtEx:
            canvas_.SetViewportExt(PointL(r, 8));
            break;
        case EmrSetViewportOrgEx:
            canvas_.SetViewportOrg(PointL(r, 8));
            break;
        case EmrScaleViewportExtEx:
            canvas_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case EmrScaleWindowExtEx:
            canvas_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case EmrSetBrushOrgEx:
            canvas_.SetBrushOrigin(PointL(r, 8));
            break;
        case EmrSetTextJustification:
            canvas_.SetTextJustification(r.I32(8), r.I32(12));
            break;
        case EmrSetMapMode:
            canvas_.SetMapMode(r.I32(8));
            break;
        case EmrSetBkMode:
            canvas_.SetBackgroundMode(r.U32(8) == 2);
            break;
        case EmrSetPolyFillMode:
            canvas_.SetPolyFillMode(r.U32(8) == 2);
            break;
        case EmrSetRop2:
            canvas_.SetRop2(r.I32(8));
            break;
        case EmrSetStretchBltMode:
            canvas_.SetStretchMode(r.I32(8));
            break;
        case EmrSetTextAlign:
            canvas_.SetTextAlign(r.I32(8));
            break;
        case EmrSetTextColor:
            canvas_.SetTextColor(ColorRef(r.U32(8)));
            break;
        case EmrSetBkColor:
            canvas_.SetBackgroundColor(ColorRef(r.U32(8)));
            break;
        case EmrSetArcDirection:
            canvas_.SetArcDirection(r.U32(8) == 2);
            break;
        case EmrSaveDc:
            canvas_.SaveDc();
            break;
        case EmrRestoreDc:
            canvas_.RestoreDc(r.I32(8));
            break;
        case EmrSetWorldTransform:
            canvas_.SetWorldTransform(XFormAt(r, 8));
            break;
        case EmrModifyWorldTransform:
            canvas_.ModifyWorldTransform(XFormAt(r, 8), r.I32(32));
            break;

        case EmrSelectObject: {
            const std::uint32_t index = r.U32(8);
            if (index & StockObject)
                canvas_.Select(StockObjectFor(index));
            else
                canvas_.SelectFromTable(index);
            break;
        }
        case EmrDeleteObject:
            canvas_.Objects().Erase(r.U32(8));
            break;
        case EmrCreatePen: {
            Pen pen;
            pen.style = r.U32(12);
            pen.width = r.I32(16);
            pen.color = ColorRef(r.U32(24));
            canvas_.Objects().Put(r.U32(8), pen);
            break;
        }
        case EmrExtCreatePen:
            CreateExtPen(r);
            break;
        case EmrCreateBrushIndirect:
            canvas_.Objects().Put(r.U32(8),
                                  LogicalBrush(static_cast<int>(r.U32(12)), ColorRef(r.U32(16)),
                                               static_cast<int>(r.U32(20))));
            break;
        case EmrCreateMonoBrush:
        case EmrCreateDibPatternBrushPt: {
            Brush brush;
            brush.style = BsDibPatternPt;
            brush.color = Qt::black;
            brush.pattern = BitmapOf(r, 16, 24);
            canvas_.Objects().Put(r.U32(8), brush);
            break;
        }
        case EmrCreatePalette:
            canvas_.Objects().Put(r.U32(8), Palette{});
            break;
        case EmrExtCreateFontIndirectW:
            canvas_.Objects().Put(r.U32(8), ReadLogFont(r.From(12), EmfLogFont));
            break;

        case EmrMoveToEx:
            canvas_.MoveTo(PointL(r, 8));
            break;
        case EmrLineTo:
            canvas_.LineTo(PointL(r, 8));
            break;
        case EmrPolyline:
            canvas_.Polyline(PolyPoints(r, false));
            break;
        case EmrPolyline16:
            canvas_.Polyline(PolyPoints(r, true));
            break;
        case EmrPolylineTo:
            canvas_.PolylineTo(PolyPoints(r, false));
            break;
        case EmrPolylineTo16:
            canvas_.PolylineTo(PolyPoints(r, true));
            break;
        case EmrPolygon:
            canvas_.Polygon(PolyPoints(r, false));
            break;
        case EmrPolygon16:
            canvas_.Polygon(PolyPoints(r, true));
            break;
        case EmrPolyBezier:
            canvas_.PolyBezier(PolyPoints(r, false));
            break;
        case EmrPolyBezier16:
            canvas_.PolyBezier(PolyPoints(r, true));
            break;
        case EmrPolyBezierTo:
            canvas_.PolyBezierTo(PolyPoints(r, false));
            break;
        case EmrPolyBezierTo16:
            canvas_.PolyBezierTo(PolyPoints(r, true));
            break;
        case EmrPolyPolygon:
            canvas_.PolyPolygon(PolyPolyPoints(r, false));
            break;
        case EmrPolyPolygon16:
            canvas_.PolyPolygon(PolyPolyPoints(r, true));
            break;
        case EmrPolyPolyline:
            canvas_.PolyPolyline(PolyPolyPoints(r, false));
            break;
        case EmrPolyPolyline16:
            canvas_.PolyPolyline(PolyPolyPoints(r, true));
            break;
        case EmrRectangle:
            canvas_.Rectangle(RectL(r, 8));
            break;
        case EmrRoundRect:
            canvas_.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
            break;
        case EmrEllipse:
            canvas_.Ellipse(RectL(r, 8));
            break;
        case EmrArc:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::Arc);
            break;
        case EmrArcTo:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::ArcTo);
            break;
        case EmrChord:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::Chord);
            break;
        case EmrPie:
            canvas_.Arc(RectL(r, 8), PointL(r, 24), PointL(r, 32), ArcKind::Pie);
            break;
        case EmrAngleArc:
            canvas_.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24));
            break;
        case EmrSetPixelV:
            canvas_.SetPixel(PointL(r, 8), ColorRef(r.U32(16)));
            break;
        case EmrExtFloodFill:
            canvas_.FloodFill(PointL(r, 8), ColorRef(r.U32(16)), r.U32(20) == FloodFillSurface);
            break;
        case EmrExtTextOutA:
            Text(r, 36, false);
            break;
        case EmrExtTextOutW:
            Text(r, 36, true);
            break;

        case EmrBeginPath:
            canvas_.BeginPath();
            break;
        case EmrEndPath:
            canvas_.EndPath();
            break;
        case EmrCloseFigure:
            canvas_.CloseFigure();
            break;
        case EmrAbortPath:
            canvas_.AbortPath();
            break;
        case EmrFillPath:
            canvas_.FillPath();
            break;
        case EmrStrokePath:
            canvas_.StrokePath();
            break;
        case EmrStrokeAndFillPath:
            canvas_.StrokeAndFillPath();
            break;
        case EmrSelectClipPath: {
            const std::uint32_t mode = r.U32(8);
            if (mode >= 1 && mode <= 5) canvas_.SelectClipPath(static_cast<RegionMode>(mode));
            break;
        }
        case EmrExcludeClipRect:
            canvas_.ExcludeClipRect(RectL(r, 8));
            break;
        case EmrIntersectClipRect:
            canvas_.IntersectClipRect(RectL(r, 8));
            break;
        case EmrOffsetClipRgn:
            canvas_.OffsetClip(PointL(r, 8));
            break;
        case EmrExtSelectClipRgn:
            ClipRegion(r);
            break;
        case EmrFillRgn:
            if (const Brush* brush = canvas_.Objects().FindAs<Brush>(r.U32(28)))
                canvas_.FillRegion(RegionOf(r, 24, 32), *brush);
            break;
        case EmrFrameRgn:
            if (const Brush* brush = canvas_.Objects().FindAs<Brush>(r.U32(28)))
                canvas_.FrameRegion(RegionOf(r, 24, 40), *brush, QSizeF(r.I32(32), r.I32(36)));
            break;
        case EmrInvertRgn:
            canvas_.InvertRegion(RegionOf(r, 24, 28));
            break;
        case EmrPaintRgn:
            canvas_.FillRegion(RegionOf(r, 24, 28), canvas_.State().brush);
            break;
        case EmrGradientFill:
            GradientFill(r);
            break;
        case EmrSmallTextOut:
            SmallText(r);
            break;
        case EmrPolyTextOutA:
        case EmrPolyTextOutW:
            PolyText(r, type == EmrPolyTextOutW);
            break;
        case EmrPolyDraw:
        case EmrPolyDraw16:
            PolyDraw(r, type == EmrPolyDraw16);
            break;
        case EmrAlphaBlend:
        case EmrTransparentBlt:
            BlendedBitmap(type, r);
            break;
        case EmrMaskBlt:
            MaskedBitmap(r);
            break;
        case EmrPlgBlt:
            ParallelogramBitmap(r);
            break;

        case EmrBitBlt:
        case EmrStretchBlt: {
            const QRectF destination(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
            const std::uint32_t rop = r.U32(40);
            const QImage image = BitmapOf(r, 84, 92);
            if (image.isNull()) {
                canvas_.PatBlt(destination, rop);
                break;
            }
            const QSizeF sourceSize =
                type == EmrStretchBlt ? QSizeF(r.I32(100), r.I32(104)) : destination.size();
            canvas_.Bitmap(destination, image, QRectF(QPointF(r.I32(44), r.I32(48)), sourceSize),
                           rop);
            break;
        }
        case EmrStretchDiBits:
        case EmrSetDiBitsToDevice: {
            const QImage image = BitmapOf(r, 48, 56);
            if (image.isNull()) break;
            const bool stretch = type == EmrStretchDiBits;
            const double sourceWidth = r.I32(40), sourceHeight = r.I32(44);
            const QRectF destination(r.I32(24), r.I32(28), stretch ? r.I32(72) : sourceWidth,
                                     stretch ? r.I32(76) : sourceHeight);
            // DIB source rectangles count rows from the bottom.
            const QRectF source(r.I32(32), image.height() - r.I32(36) - sourceHeight, sourceWidth,
                                sourceHeight);
            canvas_.Bitmap(destination, image, source, stretch ? r.U32(68) : 0xCC0020);
            break;
        }
        default:
            return false;  // EMF+ comments and records we do not play draw nothing
    }
    return true;
}

void EmfPlayer::CreateExtPen(const ByteView& r) {
    Pen pen;
    pen.style = r.U32(28);
    pen.width = r.U32(32);
    pen.color = ColorRef(r.U32(40));
    const std::uint32_t dashEntries = r.U32(48);
    if ((pen.style & PsStyleMask) == PsUserStyle) {
        const std::size_t entries = std::min<std::size_t>(dashEntries, MaxUserDashes);
        for (std::size_t i = 0; i < entries && r.Has(52 + 4 * i, 4); ++i)
            pen.userDashes.push_back(r.U32(52 + 4 * i));
    } else if (dashEntries != 0) {
        // GDI creates no pen from dash entries without the user-style flag; selecting the
        // slot leaves the previous pen.
        canvas_.Objects().Put(r.U32(8), Unreadable{});
        return;
    }
    const int brushStyle = static_cast<int>(r.U32(36));
    if (brushStyle == BsNull) pen.style = (pen.style & ~PsStyleMask) | PsNull;
    if (brushStyle == BsHatched) {
        const Brush brush = LogicalBrush(brushStyle, pen.color, static_cast<int>(r.U32(44)));
        if (brush.style == BsHatched) pen.pattern = brush;
    } else if (brushStyle == BsDibPattern || brushStyle == BsDibPatternPt) {
        const QImage bitmap = BitmapOf(r, 12, 20);
        if (!bitmap.isNull()) pen.pattern = Brush{brushStyle, pen.color, 0, bitmap};
    }
    canvas_.Objects().Put(r.U32(8), pen);
}

void EmfPlayer::ClipRegion(const ByteView& r) {
    const std::uint32_t mode = r.U32(12);
    if (mode < 1 || mode > 5) return;
    canvas_.SelectClipRegion(RegionOf(r, 8, 16), static_cast<RegionMode>(mode), true);
}

void EmfPlayer::Text(const ByteView& r, std::size_t at, bool wide) {
    const QPointF origin = PointL(r, at);
    const std::size_t count = r.U32(at + 8);
    const std::size_t offset = r.U32(at + 12);
    const int options = static_cast<int>(r.U32(at + 16));
    const QRectF box = RectL(r, at + 20);
    const std::size_t dxOffset = r.U32(at + 36);
    const std::size_t charSize = wide ? 2 : 1;
    if (count > r.Size() || !r.Has(offset, count * charSize)) throw OutOfBounds{};
    const DecodedText decoded = TextOf(r.Sub(offset, count * charSize), wide, canvas_.State().font);
    std::vector<double> advances;
    if (dxOffset && r.Has(dxOffset, count * 4)) {
        for (std::size_t i = 0; i < count; ++i) advances.push_back(r.I32(dxOffset + 4 * i));
        advances = AdvancesPerUnit(advances, decoded.bytesPerUnit);
    }
    const bool hasBox = box.width() != 0 && box.height() != 0;
    canvas_.Text(origin, decoded.text, advances, options,
                 hasBox ? std::optional<QRectF>(box) : std::nullopt);
}

void EmfPlayer::PolyText(const ByteView& r, bool wide) {
    constexpr std::size_t EmrTextSize = 40;
    const std::size_t strings = r.U32(36);
    for (std::size_t i = 0; i < strings && r.Has(40 + i * EmrTextSize, EmrTextSize); ++i)
        Text(r, 40 + i * EmrTextSize, wide);
}

void EmfPlayer::PolyDraw(const ByteView& r, bool small) {
    const std::size_t count = r.U32(24);
    const QPolygonF points = Points(r, 28, count, small);
    const std::size_t typesAt = 28 + count * (small ? 4 : 8);
    if (!r.Has(typesAt, count)) throw OutOfBounds{};
    std::vector<std::uint8_t> types;
    for (std::size_t i = 0; i < count; ++i) types.push_back(r.U8(typesAt + i));
    canvas_.PolyDraw(points, types);
}

void EmfPlayer::SmallText(const ByteView& r) {
    constexpr std::uint32_t NoRect = 0x100, SmallChars = 0x200;
    const QPointF origin = PointL(r, 8);
    const std::size_t count = r.U32(16);
    const std::uint32_t options = r.U32(20);
    std::size_t at = 36;
    std::optional<QRectF> box;
    if (!(options & NoRect)) {
        box = RectL(r, at);
        at += 16;
    }
    const bool wide = !(options & SmallChars);
    if (count > r.Size() || !r.Has(at, count * (wide ? 2 : 1))) throw OutOfBounds{};
    const QString text = TextOf(r.Sub(at, count * (wide ? 2 : 1)), wide, canvas_.State().font).text;
    canvas_.Text(origin, text, {}, static_cast<int>(options & (EtoOpaque | EtoClipped)), box);
}

void EmfPlayer::GradientFill(const ByteView& r) {
    constexpr std::size_t MaxVertices = 65536;
    const std::size_t vertexCount = r.U32(24), shapeCount = r.U32(28);
    const auto mode = r.U32(32);
    if (mode > 2 || vertexCount > MaxVertices || shapeCount > MaxVertices) return;
    std::vector<GradientVertex> vertices;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const std::size_t at = 36 + 16 * i;
        vertices.push_back(
            {PointL(r, at), QColor(r.U16(at + 8) >> 8, r.U16(at + 10) >> 8, r.U16(at + 12) >> 8)});
    }
    const std::size_t corners = mode == 2 ? 3 : 2;
    std::size_t at = 36 + 16 * vertexCount;
    std::vector<std::array<std::uint32_t, 3>> shapes;
    for (std::size_t i = 0; i < shapeCount; ++i, at += 4 * corners)
        shapes.push_back({r.U32(at), r.U32(at + 4), corners == 3 ? r.U32(at + 8) : 0});
    canvas_.GradientFill(vertices, shapes, static_cast<GradientMode>(mode));
}

namespace {

// The alpha of a 32-bit uncompressed DIB, which the bitmap decoder leaves out.
QImage WithDibAlpha(const QImage& image, const ByteView& info, const ByteView& bits) {
    if (info.Size() < 16 || info.U16(14) != 32 || info.U32(16) != 0) return image;
    const std::size_t width = static_cast<std::size_t>(image.width());
    if (!bits.Has(0, width * 4 * static_cast<std::size_t>(image.height()))) return image;
    const bool bottomUp = info.I32(8) > 0;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        const std::size_t row = static_cast<std::size_t>(bottomUp ? result.height() - 1 - y : y);
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = (row * width + x) * 4;
            line[x] = qRgba(bits.U8(at + 2), bits.U8(at + 1), bits.U8(at), bits.U8(at + 3));
        }
    }
    return result;
}

QImage WithConstantAlpha(QImage image, int alpha) {
    if (alpha >= 255) return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(0, 0, image);
    return faded;
}

QImage WithoutColour(const QImage& image, QRgb transparent) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF)) line[x] = 0;
    }
    return result;
}

}  // namespace

// A blit through a mask with a four-part raster operation.
void EmfPlayer::MaskedBitmap(const ByteView& r) {
    const QRectF destination(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const std::uint32_t rop = r.U32(40);
    const QImage image = BitmapOf(r, 84, 92);
    if (image.isNull()) {
        canvas_.PatBlt(destination, rop & 0xFFFFFF);
        return;
    }
    canvas_.MaskBitmap(destination, image, QPoint(r.I32(44), r.I32(48)), BitmapOf(r, 112, 120),
                       QPoint(r.I32(100), r.I32(104)), rop);
}

// A bitmap drawn onto a parallelogram: its corners upper left, upper right and lower left;
// a mask, when there is one, leaves the destination where it is clear.
void EmfPlayer::ParallelogramBitmap(const ByteView& r) {
    const QImage image = BitmapOf(r, 96, 104);
    if (image.isNull()) return;
    const std::array<QPointF, 3> corners = {PointL(r, 24), PointL(r, 32), PointL(r, 40)};
    const QPoint sourceOrigin(r.I32(48), r.I32(52));
    const QRectF source(sourceOrigin, QSizeF(r.I32(56), r.I32(60)));
    const QImage mask = BitmapOf(r, 124, 132);
    canvas_.ParallelogramBitmap(
        corners,
        mask.isNull() ? image
                      : Masked(image, mask, sourceOrigin, QPoint(r.I32(112), r.I32(116)), true),
        source);
}

// Alpha blends and transparent blits: a bitmap drawn over what is there.
void EmfPlayer::BlendedBitmap(std::uint32_t type, const ByteView& r) {
    constexpr int SourceAlpha = 1;
    QImage image = BitmapOf(r, 84, 92);
    if (image.isNull()) return;
    if (type == EmrAlphaBlend) {
        const std::size_t infoOffset = r.U32(84), infoSize = r.U32(88);
        const std::size_t bitsOffset = r.U32(92), bitsSize = r.U32(96);
        if (r.U8(43) == SourceAlpha && r.Has(infoOffset, infoSize) && r.Has(bitsOffset, bitsSize))
            image = WithDibAlpha(image, r.Sub(infoOffset, infoSize), r.Sub(bitsOffset, bitsSize));
        image = WithConstantAlpha(image, r.U8(42));
    } else {
        image = WithoutColour(image, ColorRef(r.U32(40)).rgb());
    }
    const QRectF destination(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
    const QRectF source(r.I32(44), r.I32(48), r.I32(100), r.I32(104));
    canvas_.Bitmap(destination, image, source, 0xCC0020);
}

}  // namespace

void PlayEmf(const ByteView& file, const Header& header, Canvas& canvas, const RecordLog& log) {
    EmfPlayer player(canvas);
    // GDI+ records draw only where GDI draws nothing: a dual file's GDI records are its drawing.
    std::optional<EmfPlusPlayer> plus;
    if (!HasGdiDrawing(file, header)) plus.emplace(canvas);
    std::size_t at = header.firstRecord;
    while (file.Has(at, 8)) {
        const std::uint32_t type = file.U32(at);
        const std::size_t size = file.U32(at + 4);
        if (size < 8 || !file.Has(at, size)) break;
        if (type == EmrEof) break;
        RecordOutcome outcome = RecordOutcome::Played;
        if (type != EmrHeader) {
            const ByteView record = file.Sub(at, size);
            try {
                if (plus && type == EmrComment && IsEmfPlusComment(record))
                    plus->PlayComment(record);
                else if (!player.Play(type, record))
                    outcome = RecordOutcome::NotPlayed;
            } catch (const OutOfBounds&) {
                // A record shorter than its contents is skipped; a create record still takes
                // the slot it names.
                outcome = RecordOutcome::Damaged;
                if (IsCreateRecord(type) && record.Has(8, 4))
                    canvas.Objects().Put(record.U32(8), Unreadable{});
            }
        }
        if (log) log({at, type, outcome});
        at += size;
    }
}

}  // namespace pixaro::metafile
