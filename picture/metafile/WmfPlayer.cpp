#include <cstdint>

#include "picture/metafile/Dib.h"
#include "picture/metafile/Players.h"

namespace pixaro::metafile {

namespace {

// Record functions of the Windows metafile.
enum : std::uint16_t {
    WmfEof = 0x0000,
    SetBkColor = 0x0201,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    ScaleWindowExt = 0x0410,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Arc = 0x0817,
    Ellipse = 0x0418,
    Pie = 0x081A,
    Rectangle = 0x041B,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    SaveDc = 0x001E,
    SetPixel = 0x041F,
    OffsetClipRgn = 0x0220,
    TextOut = 0x0521,
    Polygon = 0x0324,
    Polyline = 0x0325,
    RestoreDc = 0x0127,
    FillRegion = 0x0228,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    Chord = 0x0830,
    ExtTextOut = 0x0A32,
    SetDibToDev = 0x0D33,
    PolyPolygon = 0x0538,
    DibBitBlt = 0x0940,
    DibStretchBlt = 0x0B41,
    DibCreatePatternBrush = 0x0142,
    StretchDib = 0x0F43,
    DeleteObject = 0x01F0,
    CreatePalette = 0x00F7,
    CreatePatternBrush = 0x01F9,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    CreateRegion = 0x06FF,
};

constexpr std::size_t MaxRegionRects = 4096;

QPointF PointAt(const ByteView& p, std::size_t offset) {
    // Points are stored x first in point arrays.
    return QPointF(p.I16(offset), p.I16(offset + 2));
}

QPointF ReversedPointAt(const ByteView& p, std::size_t offset) {
    // Single points in parameter lists come y first.
    return QPointF(p.I16(offset + 2), p.I16(offset));
}

// A rectangle stored bottom, right, top, left.
QRectF ReversedRectAt(const ByteView& p, std::size_t offset) {
    const double bottom = p.I16(offset), right = p.I16(offset + 2), top = p.I16(offset + 4),
                 left = p.I16(offset + 6);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPolygonF Points(const ByteView& p, std::size_t offset, std::size_t count) {
    // The count is checked against the bytes before anything is allocated.
    if (!p.Has(offset, count * 4)) throw OutOfBounds{};
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) points.append(PointAt(p, offset + 4 * i));
    return points;
}

LogicalFont ReadFont(const ByteView& p) {
    LogicalFont font;
    font.height = p.I16(0);
    font.width = p.I16(2);
    font.escapement = p.I16(4);
    font.weight = p.I16(8);
    font.italic = p.U8(10);
    font.underline = p.U8(11);
    font.strikeOut = p.U8(12);
    font.charset = p.U8(13);
    font.pitchAndFamily = p.U8(17);
    for (std::size_t i = 18; i < 18 + 32 && p.Has(i, 1) && p.U8(i); ++i)
        font.face.append(QLatin1Char(static_cast<char>(p.U8(i))));
    return font;
}

Region ReadRegion(const ByteView& p) {
    Region region;
    const int scanCount = p.I16(10);
    std::size_t at = 22;
    for (int scan = 0; scan < scanCount && region.rects.size() < MaxRegionRects; ++scan) {
        const std::size_t count = p.U16(at);
        const int top = p.U16(at + 2), bottom = p.U16(at + 4);
        at += 6;
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            const int left = p.U16(at), right = p.U16(at + 2);
            at += 4;
            if (right > left && bottom > top)
                region.rects.emplace_back(left, top, right - left, bottom - top);
        }
        at += 2;  // the count again
    }
    return region;
}

class WmfPlayer {
  public:
    WmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    void Play(std::uint16_t function, const ByteView& p, std::size_t words);

  private:
    void Text(const ByteView& p, bool extended);
    void StretchBitmap(const QRectF& destination, const ByteView& dib, QRectF source,
                       std::uint32_t rop, bool bottomUpSource);

    Canvas& canvas_;
};

void WmfPlayer::Play(std::uint16_t function, const ByteView& p, std::size_t words) {
    DcState& state = canvas_.State();
    switch (function) {
        case SetBkColor:
            state.backgroundColor = ColorRef(p.U32(0));
            break;
        case SetBkMode:
            state.opaqueBackground = p.U16(0) == 2;
            break;
        case SetMapMode:
            canvas_.SetMapMode(p.U16(0));
            break;
        case SetRop2:
            state.rop2 = p.U16(0);
            break;
        case SetPolyFillMode:
            state.windingFill = p.U16(0) == 2;
            break;
        case SetStretchBltMode:
            state.stretchMode = p.U16(0);
            break;
        case SetTextColor:
            state.textColor = ColorRef(p.U32(0));
            break;
        case SetTextAlign:
            state.textAlign = p.U16(0);
            break;
        case SetWindowOrg:
            canvas_.SetWindowOrg(ReversedPointAt(p, 0));
            break;
        case SetWindowExt:
            canvas_.SetWindowExt(ReversedPointAt(p, 0));
            break;
        case SetViewportOrg:
            canvas_.SetViewportOrg(ReversedPointAt(p, 0));
            break;
        case SetViewportExt:
            canvas_.SetViewportExt(ReversedPointAt(p, 0));
            break;
        case OffsetWindowOrg:
            canvas_.SetWindowOrg(state.windowOrg + ReversedPointAt(p, 0));
            break;
        case ScaleWindowExt: {
            const double yDenom = p.I16(0), yNum = p.I16(2), xDenom = p.I16(4), xNum = p.I16(6);
            if (xDenom != 0 && yDenom != 0)
                canvas_.SetWindowExt(QPointF(state.windowExt.x() * xNum / xDenom,
                                             state.windowExt.y() * yNum / yDenom));
            break;
        }
        case SaveDc:
            canvas_.SaveDc();
            break;
        case RestoreDc:
            canvas_.RestoreDc(p.I16(0));
            break;

        case CreatePenIndirect: {
            Pen pen;
            pen.style = p.U16(0);
            pen.width = p.I16(2);
            pen.color = ColorRef(p.U32(6));
            canvas_.Objects().AddAtLowestFree(pen);
            break;
        }
        case CreateBrushIndirect: {
            Brush brush;
            brush.style = p.U16(0);
            brush.color = ColorRef(p.U32(2));
            brush.hatch = p.U16(6);
            canvas_.Objects().AddAtLowestFree(brush);
            break;
        }
        case CreateFontIndirect:
            canvas_.Objects().AddAtLowestFree(ReadFont(p));
            break;
        case DibCreatePatternBrush: {
            Brush brush;
            brush.style = BsDibPattern;
            brush.color = Qt::black;
            brush.pattern = DecodePackedDib(p.From(4));
            canvas_.Objects().AddAtLowestFree(brush);
            break;
        }
        case CreatePatternBrush:
            // Device-dependent patterns are shown as a mid grey.
            canvas_.Objects().AddAtLowestFree(Brush{BsSolid, QColor(128, 128, 128), 0, {}});
            break;
        case CreatePalette:
            canvas_.Objects().AddAtLowestFree(Palette{});
            break;
        case CreateRegion:
            canvas_.Objects().AddAtLowestFree(ReadRegion(p));
            break;
        case SelectObject:
            canvas_.SelectFromTable(p.U16(0));
            break;
        case SelectClipRegion:
            canvas_.SelectFromTable(p.U16(0));
            break;
        case DeleteObject:
            canvas_.Objects().Erase(p.U16(0));
            break;

        case MoveTo:
            canvas_.MoveTo(ReversedPointAt(p, 0));
            break;
        case LineTo:
            canvas_.LineTo(ReversedPointAt(p, 0));
            break;
        case Polyline:
            canvas_.Polyline(Points(p, 2, static_cast<std::size_t>(p.U16(0))));
            break;
        case Polygon:
            canvas_.Polygon(Points(p, 2, static_cast<std::size_t>(p.U16(0))));
            break;
        case PolyPolygon: {
            const std::size_t count = p.U16(0);
            std::size_t at = 2 + 2 * count;
            std::vector<QPolygonF> polygons;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t points = p.U16(2 + 2 * i);
                polygons.push_back(Points(p, at, points));
                at += 4 * points;
            }
            canvas_.PolyPolygon(polygons);
            break;
        }
        case Rectangle:
            canvas_.Rectangle(ReversedRectAt(p, 0));
            break;
        case RoundRect:
            canvas_.RoundRect(ReversedRectAt(p, 4), QSizeF(p.I16(2), p.I16(0)));
            break;
        case Ellipse:
            canvas_.Ellipse(ReversedRectAt(p, 0));
            break;
        case Arc:
        case Pie:
        case Chord: {
            const ArcKind kind = function == Arc   ? ArcKind::Arc
                                 : function == Pie ? ArcKind::Pie
                                                   : ArcKind::Chord;
            canvas_.Arc(ReversedRectAt(p, 8), ReversedPointAt(p, 4), ReversedPointAt(p, 0), kind);
            break;
        }
        case SetPixel:
            canvas_.SetPixel(ReversedPointAt(p, 4), ColorRef(p.U32(0)));
            break;
        case PatBlt:
            canvas_.PatBlt(QRectF(p.I16(10), p.I16(8), p.I16(6), p.I16(4)), p.U32(0));
            break;
        case TextOut:
            Text(p, false);
            break;
        case ExtTextOut:
            Text(p, true);
            break;

        case ExcludeClipRect:
            canvas_.ExcludeClipRect(ReversedRectAt(p, 0));
            break;
        case IntersectClipRect:
            canvas_.IntersectClipRect(ReversedRectAt(p, 0));
            break;
        case OffsetClipRgn:
            canvas_.OffsetClip(ReversedPointAt(p, 0));
            break;
        case FillRegion: {
            const GdiObject* region = canvas_.Objects().Find(p.U16(0));
            const GdiObject* brush = canvas_.Objects().Find(p.U16(2));
            if (region && brush && std::holds_alternative<Region>(*region) &&
                std::holds_alternative<Brush>(*brush))
                canvas_.FillRegion(std::get<Region>(*region), std::get<Brush>(*brush), false);
            break;
        }
        case PaintRegion: {
            const GdiObject* region = canvas_.Objects().Find(p.U16(0));
            if (region && std::holds_alternative<Region>(*region))
                canvas_.FillRegion(std::get<Region>(*region), state.brush, false);
            break;
        }

        case StretchDib:
            StretchBitmap(QRectF(p.I16(20), p.I16(18), p.I16(16), p.I16(14)), p.From(22),
                          QRectF(p.I16(12), p.I16(10), p.I16(8), p.I16(6)), p.U32(0), true);
            break;
        case DibStretchBlt:
            if (words == std::size_t{3} + (function >> 8)) {
                canvas_.PatBlt(QRectF(p.I16(20), p.I16(18), p.I16(16), p.I16(14)), p.U32(0));
            } else {
                StretchBitmap(QRectF(p.I16(18), p.I16(16), p.I16(14), p.I16(12)), p.From(20),
                              QRectF(p.I16(10), p.I16(8), p.I16(6), p.I16(4)), p.U32(0), false);
            }
            break;
        case DibBitBlt:
            if (words == std::size_t{3} + (function >> 8)) {
                canvas_.PatBlt(QRectF(p.I16(16), p.I16(14), p.I16(12), p.I16(10)), p.U32(0));
            } else {
                const double width = p.I16(10), height = p.I16(8);
                StretchBitmap(QRectF(p.I16(14), p.I16(12), width, height), p.From(16),
                              QRectF(p.I16(6), p.I16(4), width, height), p.U32(0), false);
            }
            break;
        case SetDibToDev: {
            const double width = p.I16(12), height = p.I16(10);
            StretchBitmap(QRectF(p.I16(16), p.I16(14), width, height), p.From(18),
                          QRectF(p.I16(8), p.I16(6), width, height), 0xCC0020, true);
            break;
        }
        default:
            break;  // records we do not play change nothing we draw
    }
}

void WmfPlayer::StretchBitmap(const QRectF& destination, const ByteView& dib, QRectF source,
                              std::uint32_t rop, bool bottomUpSource) {
    const QImage image = DecodePackedDib(dib);
    if (image.isNull()) return;
    // Source rectangles of DIB records count rows from the bottom.
    if (bottomUpSource) source.moveTop(image.height() - source.top() - source.height());
    canvas_.Bitmap(destination, image, source, rop);
}

void WmfPlayer::Text(const ByteView& p, bool extended) {
    const LogicalFont& font = canvas_.State().font;
    if (!extended) {
        const std::size_t length = static_cast<std::size_t>(std::max<int>(0, p.I16(0)));
        const std::size_t after = 2 + ((length + 1) & ~std::size_t{1});
        const QPointF origin = ReversedPointAt(p, after);
        canvas_.Text(origin, DecodeAnsiText(p.Sub(2, length), font), {}, 0, std::nullopt);
        return;
    }
    const QPointF origin = ReversedPointAt(p, 0);
    const std::size_t length = static_cast<std::size_t>(std::max<int>(0, p.I16(4)));
    const int options = p.U16(6);
    std::size_t at = 8;
    std::optional<QRectF> box;
    if (options & (EtoOpaque | EtoClipped)) {
        box = QRectF(QPointF(p.I16(8), p.I16(10)), QPointF(p.I16(12), p.I16(14)));
        at += 8;
    }
    const QString text = DecodeAnsiText(p.Sub(at, length), font);
    at += (length + 1) & ~std::size_t{1};
    std::vector<double> advances;
    if (p.Has(at, 2 * length)) {
        for (std::size_t i = 0; i < length; ++i) advances.push_back(p.I16(at + 2 * i));
    }
    canvas_.Text(origin, text, advances, options, box);
}

}  // namespace

void PlayWmf(const ByteView& file, const Header& header, Canvas& canvas) {
    WmfPlayer player(canvas);
    std::size_t at = header.firstRecord;
    while (file.Has(at, 6)) {
        const std::size_t words = file.U32(at);
        const std::uint16_t function = file.U16(at + 4);
        if (words < 3 || !file.Has(at, words * 2)) break;
        if (function == WmfEof) break;
        try {
            player.Play(function, file.Sub(at + 6, words * 2 - 6), words);
        } catch (const OutOfBounds&) {
            // A record shorter than its contents is skipped.
        }
        at += words * 2;
    }
}

}  // namespace pixaro::metafile
