#include <cstdint>

#include "picture/metafile/Dib.h"
#include "picture/metafile/Players.h"
#include "picture/metafile/RecordTypes.h"

namespace pixaro::metafile {

namespace {

using namespace wmf;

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

Region ReadRegion(const ByteView& p) {
    Region region;
    // The object count is a 32-bit field by the format; some writers give it 16 bits, and
    // then the region's own size (the record's parameter bytes) comes two bytes earlier.
    const bool shortCount = p.U16(8) != p.Size() && p.U16(6) == p.Size();
    const std::size_t fields = shortCount ? 6 : 8;
    const int scanCount = p.I16(fields + 2);
    std::size_t at = fields + 14;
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

// A device-dependent bitmap of the old blit records: one plane of 1, 24 or 32 bits per pixel.
// Set bits of a monochrome bitmap take the background colour, clear ones the text colour.
QImage DecodeBitmap16(const ByteView& b, const QColor& foreground, const QColor& background) {
    const int width = b.I16(2), height = b.I16(4), stride = b.I16(6);
    const int planes = b.U8(8), bits = b.U8(9);
    if (width <= 0 || height <= 0 || planes != 1 || (bits != 1 && bits != 24 && bits != 32))
        return {};
    if (static_cast<long long>(width) * height > MaxBitmapPixels ||
        stride * 8LL < 1LL * width * bits ||
        !b.Has(10, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)))
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = 10 + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits == 1) {
                const bool set = b.U8(row + x / 8) & (0x80 >> (x % 8));
                line[x] = (set ? background : foreground).rgb();
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
                line[x] = qRgb(b.U8(at + 2), b.U8(at + 1), b.U8(at));
            }
        }
    }
    return image;
}

bool IsCreateRecord(std::uint16_t function) {
    switch (function) {
        case CreatePenIndirect:
        case CreateBrushIndirect:
        case CreateFontIndirect:
        case DibCreatePatternBrush:
        case CreatePatternBrush:
        case CreatePalette:
        case CreateRegion:
            return true;
        default:
            return false;
    }
}

class WmfPlayer {
  public:
    WmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    // False for a record we do not play.
    bool Play(std::uint16_t function, const ByteView& p, std::size_t words);

  private:
    bool PlayState(std::uint16_t function, const ByteView& p);
    bool PlayObject(std::uint16_t function, const ByteView& p);
    bool PlayDrawing(std::uint16_t function, const ByteView& p);
    bool PlayBitmap(std::uint16_t function, const ByteView& p, std::size_t words);
    void Text(const ByteView& p, bool extended);
    QImage DeviceBitmap(const ByteView& bitmap) const;

    Canvas& canvas_;
};

bool WmfPlayer::Play(std::uint16_t function, const ByteView& p, std::size_t words) {
    return PlayState(function, p) || PlayObject(function, p) || PlayDrawing(function, p) ||
           PlayBitmap(function, p, words);
}

bool WmfPlayer::PlayState(std::uint16_t function, const ByteView& p) {
    const DcState& state = canvas_.State();
    switch (function) {
        case SetBkColor:
            canvas_.SetBackgroundColor(ColorRef(p.U32(0)));
            return true;
        case SetBkMode:
            canvas_.SetBackgroundMode(p.U16(0) == 2);
            return true;
        case SetMapMode:
            canvas_.SetMapMode(p.U16(0));
            return true;
        case SetRop2:
            canvas_.SetRop2(p.U16(0));
            return true;
        case SetPolyFillMode:
            canvas_.SetPolyFillMode(p.U16(0) == 2);
            return true;
        case SetStretchBltMode:
            canvas_.SetStretchMode(p.U16(0));
            return true;
        case SetTextColor:
            canvas_.SetTextColor(ColorRef(p.U32(0)));
            return true;
        case SetTextAlign:
            canvas_.SetTextAlign(p.U16(0));
            return true;
        case SetTextCharExtra:
            canvas_.SetCharExtra(p.I16(0));
            return true;
        case SetTextJustification:
            canvas_.SetTextJustification(p.I16(2), p.I16(0));
            return true;
        case SetWindowOrg:
            canvas_.SetWindowOrg(ReversedPointAt(p, 0));
            return true;
        case SetWindowExt:
            canvas_.SetWindowExt(ReversedPointAt(p, 0));
            return true;
        case SetViewportOrg:
            canvas_.SetViewportOrg(ReversedPointAt(p, 0));
            return true;
        case SetViewportExt:
            canvas_.SetViewportExt(ReversedPointAt(p, 0));
            return true;
        case OffsetWindowOrg:
            canvas_.SetWindowOrg(state.windowOrg + ReversedPointAt(p, 0));
            return true;
        case OffsetViewportOrg:
            canvas_.SetViewportOrg(state.viewportOrg + ReversedPointAt(p, 0));
            return true;
        case ScaleWindowExt:
            canvas_.ScaleWindowExt(p.I16(6), p.I16(4), p.I16(2), p.I16(0));
            return true;
        case ScaleViewportExt:
            canvas_.ScaleViewportExt(p.I16(6), p.I16(4), p.I16(2), p.I16(0));
            return true;
        case SaveDc:
            canvas_.SaveDc();
            return true;
        case RestoreDc:
            canvas_.RestoreDc(p.I16(0));
            return true;
        case ExcludeClipRect:
            canvas_.ExcludeClipRect(ReversedRectAt(p, 0));
            return true;
        case IntersectClipRect:
            canvas_.IntersectClipRect(ReversedRectAt(p, 0));
            return true;
        case OffsetClipRgn:
            canvas_.OffsetClip(ReversedPointAt(p, 0));
            return true;
        default:
            return false;
    }
}

bool WmfPlayer::PlayObject(std::uint16_t function, const ByteView& p) {
    ObjectTable& objects = canvas_.Objects();
    switch (function) {
        case CreatePenIndirect: {
            Pen pen;
            pen.style = p.U16(0);
            pen.width = p.I16(2);
            pen.color = ColorRef(p.U32(6));
            objects.AddAtLowestFree(pen);
            return true;
        }
        case CreateBrushIndirect:
            objects.AddAtLowestFree(LogicalBrush(p.U16(0), ColorRef(p.U32(2)), p.U16(6)));
            return true;
        case CreateFontIndirect:
            objects.AddAtLowestFree(ReadLogFont(p, WmfLogFont));
            return true;
        case DibCreatePatternBrush: {
            Brush brush;
            brush.style = BsDibPattern;
            brush.color = Qt::black;
            brush.pattern = DecodePackedDib(p.From(4));
            objects.AddAtLowestFree(brush);
            return true;
        }
        case CreatePatternBrush: {
            // A device-dependent pattern; one we cannot read shows as a mid grey.
            Brush brush{BsSolid, QColor(128, 128, 128), 0, {}};
            const QImage pattern = DeviceBitmap(p);
            if (!pattern.isNull()) brush = Brush{BsPattern, Qt::black, 0, pattern};
            objects.AddAtLowestFree(brush);
            return true;
        }
        case CreatePalette:
            objects.AddAtLowestFree(Palette{});
            return true;
        case CreateRegion:
            objects.AddAtLowestFree(ReadRegion(p));
            return true;
        case SelectObject:
        case SelectClipRegion:
            canvas_.SelectFromTable(p.U16(0));
            return true;
        case DeleteObject:
            objects.Erase(p.U16(0));
            return true;
        default:
            return false;
    }
}

bool WmfPlayer::PlayDrawing(std::uint16_t function, const ByteView& p) {
    const ObjectTable& objects = canvas_.Objects();
    switch (function) {
        case MoveTo:
            canvas_.MoveTo(ReversedPointAt(p, 0));
            return true;
        case LineTo:
            canvas_.LineTo(ReversedPointAt(p, 0));
            return true;
        case Polyline:
            canvas_.Polyline(Points(p, 2, static_cast<std::size_t>(p.U16(0))));
            return true;
        case Polygon:
            canvas_.Polygon(Points(p, 2, static_cast<std::size_t>(p.U16(0))));
            return true;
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
            return true;
        }
        case Rectangle:
            canvas_.Rectangle(ReversedRectAt(p, 0));
            return true;
        case RoundRect:
            canvas_.RoundRect(ReversedRectAt(p, 4), QSizeF(p.I16(2), p.I16(0)));
            return true;
        case Ellipse:
            canvas_.Ellipse(ReversedRectAt(p, 0));
            return true;
        case Arc:
        case Pie:
        case Chord: {
            const ArcKind kind = function == Arc   ? ArcKind::Arc
                                 : function == Pie ? ArcKind::Pie
                                                   : ArcKind::Chord;
            canvas_.Arc(ReversedRectAt(p, 8), ReversedPointAt(p, 4), ReversedPointAt(p, 0), kind);
            return true;
        }
        case SetPixel:
            canvas_.SetPixel(ReversedPointAt(p, 4), ColorRef(p.U32(0)));
            return true;
        case FloodFill:
            canvas_.FloodFill(ReversedPointAt(p, 4), ColorRef(p.U32(0)), false);
            return true;
        case ExtFloodFill:
            canvas_.FloodFill(ReversedPointAt(p, 6), ColorRef(p.U32(2)),
                              p.U16(0) == FloodFillSurface);
            return true;
        case TextOut:
            Text(p, false);
            return true;
        case ExtTextOut:
            Text(p, true);
            return true;
        case FillRegion:
            if (const Region* region = objects.FindAs<Region>(p.U16(0)))
                if (const Brush* brush = objects.FindAs<Brush>(p.U16(2)))
                    canvas_.FillRegion(*region, *brush);
            return true;
        case PaintRegion:
            if (const Region* region = objects.FindAs<Region>(p.U16(0)))
                canvas_.FillRegion(*region, canvas_.State().brush);
            return true;
        case FrameRegion:
            if (const Region* region = objects.FindAs<Region>(p.U16(0)))
                if (const Brush* brush = objects.FindAs<Brush>(p.U16(2)))
                    canvas_.FrameRegion(*region, *brush, QSizeF(p.I16(6), p.I16(4)));
            return true;
        case InvertRegion:
            if (const Region* region = objects.FindAs<Region>(p.U16(0)))
                canvas_.InvertRegion(*region);
            return true;
        default:
            return false;
    }
}

QImage WmfPlayer::DeviceBitmap(const ByteView& bitmap) const {
    return DecodeBitmap16(bitmap, canvas_.State().textColor, canvas_.State().backgroundColor);
}

bool WmfPlayer::PlayBitmap(std::uint16_t function, const ByteView& p, std::size_t words) {
    // The blit records leave out the bitmap when their raster operation needs none.
    const bool withoutBitmap = words == std::size_t{3} + (function >> 8);
    const bool dib = function == DibBitBlt || function == DibStretchBlt;
    const auto image = [&](std::size_t at) {
        return dib ? DecodePackedDib(p.From(at)) : DeviceBitmap(p.From(at));
    };
    switch (function) {
        case PatBlt:
            canvas_.PatBlt(QRectF(p.I16(10), p.I16(8), p.I16(6), p.I16(4)), p.U32(0));
            return true;
        case StretchDib: {
            const QImage bitmap = DecodePackedDib(p.From(22));
            QRectF source(p.I16(12), p.I16(10), p.I16(8), p.I16(6));
            // Source rectangles of DIB records count rows from the bottom.
            source.moveTop(bitmap.height() - source.top() - source.height());
            canvas_.Bitmap(QRectF(p.I16(20), p.I16(18), p.I16(16), p.I16(14)), bitmap, source,
                           p.U32(0));
            return true;
        }
        case SetDibToDev: {
            const QImage bitmap = DecodePackedDib(p.From(18));
            const double width = p.I16(12), height = p.I16(10);
            QRectF source(p.I16(8), p.I16(6), width, height);
            source.moveTop(bitmap.height() - source.top() - source.height());
            canvas_.Bitmap(QRectF(p.I16(16), p.I16(14), width, height), bitmap, source, 0xCC0020);
            return true;
        }
        case StretchBlt:
        case DibStretchBlt:
            if (withoutBitmap) {
                canvas_.PatBlt(QRectF(p.I16(20), p.I16(18), p.I16(16), p.I16(14)), p.U32(0));
                return true;
            }
            canvas_.Bitmap(QRectF(p.I16(18), p.I16(16), p.I16(14), p.I16(12)), image(20),
                           QRectF(p.I16(10), p.I16(8), p.I16(6), p.I16(4)), p.U32(0));
            return true;
        case BitBlt:
        case DibBitBlt: {
            if (withoutBitmap) {
                canvas_.PatBlt(QRectF(p.I16(16), p.I16(14), p.I16(12), p.I16(10)), p.U32(0));
                return true;
            }
            const double width = p.I16(10), height = p.I16(8);
            canvas_.Bitmap(QRectF(p.I16(14), p.I16(12), width, height), image(16),
                           QRectF(p.I16(6), p.I16(4), width, height), p.U32(0));
            return true;
        }
        default:
            return false;
    }
}

void WmfPlayer::Text(const ByteView& p, bool extended) {
    const LogicalFont& font = canvas_.State().font;
    if (!extended) {
        const std::size_t length = static_cast<std::size_t>(std::max<int>(0, p.I16(0)));
        const std::size_t after = 2 + ((length + 1) & ~std::size_t{1});
        const QPointF origin = ReversedPointAt(p, after);
        canvas_.Text(origin, DecodeAnsiText(p.Sub(2, length), font).text, {}, 0, std::nullopt);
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
    const DecodedText decoded = DecodeAnsiText(p.Sub(at, length), font);
    at += (length + 1) & ~std::size_t{1};
    std::vector<double> advances;
    if (p.Has(at, 2 * length)) {
        for (std::size_t i = 0; i < length; ++i) advances.push_back(p.I16(at + 2 * i));
        advances = AdvancesPerUnit(advances, decoded.bytesPerUnit);
    }
    canvas_.Text(origin, decoded.text, advances, options, box);
}

}  // namespace

void PlayWmf(const ByteView& file, const Header& header, Canvas& canvas, const RecordLog& log) {
    WmfPlayer player(canvas);
    std::size_t at = header.firstRecord;
    while (file.Has(at, 6)) {
        const std::size_t words = file.U32(at);
        const std::uint16_t function = file.U16(at + 4);
        if (words < 3 || !file.Has(at, words * 2)) break;
        if (function == Eof) break;
        RecordOutcome outcome = RecordOutcome::Played;
        try {
            if (!player.Play(function, file.Sub(at + 6, words * 2 - 6), words))
                outcome = RecordOutcome::NotPlayed;
        } catch (const OutOfBounds&) {
            // A record shorter than its contents is skipped; a create record still takes
            // its slot, or every later object index would name the wrong object.
            outcome = RecordOutcome::Damaged;
            if (IsCreateRecord(function)) canvas.Objects().AddAtLowestFree(Unreadable{});
        }
        if (log) log({at, function, outcome});
        at += words * 2;
    }
}

}  // namespace pixaro::metafile
