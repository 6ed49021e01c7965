/*
 * Turns the bytes of EMF+ objects and fields into Qt brushes, pens, paths, images and a plain font
 * description. The object readers take a view of one object's data and read its type and flags
 * first, because these decide which later fields exist and where they start. ReadPoints serves
 * paths as well as point records, and ReadPen ends by handing the rest of its data to ReadBrush.
 * Counts and sizes taken from the data are compared with the view's size before they drive an
 * allocation or a long loop; a bad one throws OutOfBounds, or yields a null image in ReadImage.
 */
#include "picture/metafile/EmfPlusObjects.h"

#include <cmath>

#include <QLinearGradient>

#include "picture/metafile/Dib.h"
#include "picture/metafile/Records.h"

namespace pixaro::metafile::emfplus {

namespace {

constexpr std::uint32_t PathRleTypes = 0x1000;

Qt::PenCapStyle CapStyle(std::uint32_t cap) {
    constexpr std::uint32_t Square = 1, Round = 2;
    return cap == Round ? Qt::RoundCap : cap == Square ? Qt::SquareCap : Qt::FlatCap;
}

// A 7-bit or 15-bit signed integer of a relative point; `at` moves past it.
int RelativeCoordinate(const ByteView& r, std::size_t& at) {
    // The top bit of the first byte tells the length. With it clear, the low seven bits are the
    // value, from -64 to 63: 0x7F is 127 - 128 = -1.
    const std::uint8_t first = r.U8(at++);
    if (!(first & 0x80)) return (first & 0x40) ? first - 0x80 : first;
    // The high byte comes first, for a range of -16384 to 16383. Bytes 0x81 0x2C give 300, and
    // 0xFF 0x38 give 32568 - 32768 = -200.
    const int value = (first & 0x7F) << 8 | r.U8(at++);
    return (value & 0x4000) ? value - 0x8000 : value;
}

}  // namespace

QColor Argb(std::uint32_t value) { return QColor::fromRgba(value); }

QRectF RectF(const ByteView& r, std::size_t at, bool compressed) {
    if (compressed) return QRectF(r.I16(at), r.I16(at + 2), r.I16(at + 4), r.I16(at + 6));
    return QRectF(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12));
}

QPolygonF ReadPoints(const ByteView& r, std::size_t& at, std::size_t count, bool compressed,
                     bool relative) {
    // The shortest point, a relative one of two single bytes, still takes two bytes, so a count
    // above the view's size cannot be real. Testing it here keeps the reserve below within the
    // size of the data.
    if (count > r.Size()) throw OutOfBounds{};
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    QPointF last;
    for (std::size_t i = 0; i < count; ++i) {
        // Relative wins when both flags are set. Offsets add up from the origin: (10, 5) then (-3,
        // 2) gives the points (10, 5) and (7, 7).
        if (relative) {
            const int dx = RelativeCoordinate(r, at);
            const int dy = RelativeCoordinate(r, at);
            last += QPointF(dx, dy);
            points.append(last);
        } else if (compressed) {
            points.append(QPointF(r.I16(at), r.I16(at + 2)));
            at += 4;
        } else {
            points.append(QPointF(r.F32(at), r.F32(at + 4)));
            at += 8;
        }
    }
    return points;
}

double UnitToDevice(std::uint32_t unit, double dpi) {
    constexpr std::uint32_t Point = 3, Inch = 4, Document = 5, Millimetre = 6;
    // At 96 dpi a point is 96 / 72 = 1.333 pixels, and 300 document units are 96 pixels.
    switch (unit) {
        case Point:
            return dpi / 72;
        case Inch:
            return dpi;
        case Document:
            return dpi / 300;
        case Millimetre:
            return dpi / 25.4;
        default:
            return 1;  // world, display and pixel units are device pixels here
    }
}

QBrush ReadBrush(const ByteView& r) {
    constexpr std::uint32_t Solid = 0, Hatch = 1, LinearGradient = 4;
    switch (r.U32(4)) {
        case Solid:
            return QBrush(Argb(r.U32(8)));
        case Hatch:  // foreground over background; drawn as the foreground
            return QBrush(Argb(r.U32(12)));
        case LinearGradient: {
            const std::uint32_t brushFlags = r.U32(8);
            const QRectF box = RectF(r, 16, false);
            // The colours run along the top edge of the box, left to right; a slanted gradient
            // gets its direction from the brush transform.
            QLinearGradient gradient(box.topLeft(), QPointF(box.right(), box.top()));
            gradient.setColorAt(0, Argb(r.U32(32)));
            gradient.setColorAt(1, Argb(r.U32(36)));
            const int wrap = r.I32(12);
            gradient.setSpread(wrap == 0   ? QGradient::RepeatSpread
                               : wrap == 4 ? QGradient::PadSpread
                                           : QGradient::ReflectSpread);
            QBrush brush(gradient);
            // The transform is read only when its flag is set, since a brush without it may end
            // before offset 48.
            if (brushFlags & 0x2) brush.setTransform(XFormAt(r, 48));
            return brush;
        }
        default:
            return QBrush(Qt::NoBrush);
    }
}

QPen ReadPen(const ByteView& r, double dpi, double pageScale) {
    const std::uint32_t penFlags = r.U32(8);
    // Widths in world units scale with the world; others are fixed under the page transform.
    const std::uint32_t unit = r.U32(12);
    // The page transform is applied again when the shape is drawn, so it is divided out here. A
    // width of 2 points at 96 dpi is 2.667 pixels, stored as 1.333 under a page scale of 2.
    const double width = unit == 0 ? r.F32(16) : r.F32(16) * UnitToDevice(unit, dpi) / pageScale;
    // Optional fields follow from here in the order of their flag bits, with no gaps for absent
    // ones. A field that is present must move `at` even when its value is not used, or the brush
    // at the end is read from the wrong place. Flags 0x00A put the cap at 20, the join at 24 and
    // the brush at 28.
    std::size_t at = 20;
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (penFlags & 0x001) at += 24;
    if (penFlags & 0x002) {
        // A QPen has a single cap style for both ends, and the start cap supplies it.
        pen.setCapStyle(CapStyle(r.U32(at)));
        at += 4;
    }
    if (penFlags & 0x004) at += 4;
    if (penFlags & 0x008) {
        const std::uint32_t join = r.U32(at);
        pen.setJoinStyle(join == 2 ? Qt::RoundJoin : join == 1 ? Qt::BevelJoin : Qt::MiterJoin);
        at += 4;
    }
    if (penFlags & 0x010) {
        pen.setMiterLimit(r.F32(at));
        at += 4;
    }
    if (penFlags & 0x020) {
        static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine};
        const std::uint32_t style = r.U32(at);
        // The bound protects the table; a larger value leaves the pen solid.
        if (style < 5) pen.setStyle(styles[style]);
        at += 4;
    }
    if (penFlags & 0x040) at += 4;
    if (penFlags & 0x080) at += 4;
    if (penFlags & 0x100) {
        const std::size_t count = r.U32(at);
        // The items take four bytes each, so this bound also keeps 4 + 4 * count from wrapping
        // where size_t has 32 bits.
        if (count > r.Size() / 4) throw OutOfBounds{};
        at += 4 + 4 * count;
    }
    if (penFlags & 0x200) at += 4;
    if (penFlags & 0x400) {
        const std::size_t count = r.U32(at);
        if (count > r.Size() / 4) throw OutOfBounds{};
        at += 4 + 4 * count;
    }
    // Each custom cap is its byte size followed by that many bytes, so it can be stepped over
    // without being understood.
    for (std::uint32_t cap : {0x800u, 0x1000u}) {
        if (!(penFlags & cap)) continue;
        const std::size_t size = r.U32(at);
        if (size > r.Size()) throw OutOfBounds{};
        at += 4 + size;
    }
    pen.setBrush(ReadBrush(r.From(at)));
    // A pen of width 0 is one device pixel wide.
    if (width > 0 && std::isfinite(width)) {
        pen.setWidthF(width);
    } else {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    }
    return pen;
}

QPainterPath ReadPath(const ByteView& r) {
    const std::size_t count = r.U32(4);
    const std::uint32_t pathFlags = r.U32(8);
    std::size_t at = 12;
    // The types begin directly after the last point, at an offset known only once the points are
    // read. ReadPoints also rejects an excessive count before the types are reserved.
    const QPolygonF points =
        ReadPoints(r, at, count, pathFlags & CompressedFlag, pathFlags & RelativeFlag);
    std::vector<std::uint8_t> types;
    types.reserve(count);
    while (types.size() < count) {
        if (pathFlags & PathRleTypes) {
            // A run is two bytes: the repeat count in the low six bits, then the type. 0x03 0x01
            // stands for three points of type 1. Types past `count` are dropped.
            const std::uint8_t run = r.U8(at) & 0x3F;
            const std::uint8_t type = r.U8(at + 1);
            at += 2;
            for (std::uint8_t i = 0; i < run && types.size() < count; ++i) types.push_back(type);
            if (run == 0) throw OutOfBounds{};
        } else {
            types.push_back(r.U8(at++));
        }
    }
    constexpr std::uint8_t Start = 0, Bezier = 3, CloseSubpath = 0x80;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t kind = types[i] & 0x07;
        // The first point opens a figure whatever its type, as a segment needs somewhere to start.
        if (kind == Start || i == 0) {
            path.moveTo(points[static_cast<qsizetype>(i)]);
        } else if (kind == Bezier && i + 2 < count) {
            // A curve starts at the current position and uses three points. For a start and three
            // Bezier points, i goes from 1 to 3, so the close flag tested below is that of the
            // curve's end point. A Bezier point with fewer than two after it becomes a line.
            path.cubicTo(points[static_cast<qsizetype>(i)], points[static_cast<qsizetype>(i + 1)],
                         points[static_cast<qsizetype>(i + 2)]);
            i += 2;
        } else {
            path.lineTo(points[static_cast<qsizetype>(i)]);
        }
        if (types[i] & CloseSubpath) path.closeSubpath();
    }
    return path;
}

Font ReadFont(const ByteView& r) {
    Font font;
    font.emSize = r.F32(4);
    font.unit = r.U32(8);
    font.style = r.U32(12);
    const std::size_t length = r.U32(20);
    // The length counts 16-bit units, not bytes, hence the division by two.
    if (length > r.Size() / 2) throw OutOfBounds{};
    for (std::size_t i = 0; i < length; ++i) font.family.append(QChar(r.U16(24 + 2 * i)));
    return font;
}

QImage ReadImage(const ByteView& r) {
    constexpr std::uint32_t Bitmap = 1, Compressed = 1;
    constexpr std::uint32_t Rgb24 = 0x21808, Rgb32 = 0x22009, Argb32 = 0x26200A,
                            PremultipliedArgb32 = 0xE200B;
    if (r.U32(4) != Bitmap) return {};
    const ByteView pixels = r.From(28);
    // A compressed bitmap is a whole image file; Qt recognises its format from the data, and the
    // size fields before it are not used.
    if (r.U32(24) == Compressed)
        return QImage::fromData(pixels.Data(), static_cast<int>(pixels.Size()));
    const std::size_t width = r.U32(8), height = r.U32(12);
    const std::size_t stride = r.U32(16);
    const std::uint32_t format = r.U32(20);
    const std::size_t bytesPerPixel = format == Rgb24 ? 3 : 4;
    if (format != Rgb24 && format != Rgb32 && format != Argb32 && format != PremultipliedArgb32)
        return {};
    // The zero tests come first because the later ones divide by height. Dividing avoids a product
    // that could overflow. A stride of at most Size() / height keeps the last row inside the data,
    // and one of at least width * bytesPerPixel keeps rows from overlapping.
    if (width == 0 || height == 0 || width > static_cast<std::size_t>(MaxBitmapPixels) / height ||
        stride < width * bytesPerPixel || stride > pixels.Size() / height)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 format == PremultipliedArgb32 ? QImage::Format_ARGB32_Premultiplied
                                               : QImage::Format_ARGB32);
    if (image.isNull()) return {};
    // Pixels are stored blue, green, red (, alpha) in bytes, whatever the machine's order.
    for (std::size_t y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        const std::uint8_t* row = pixels.Data() + y * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + x * bytesPerPixel;
            // The fourth byte of Rgb32 is not alpha, so such pixels are made opaque. Premultiplied
            // values are copied unchanged, as the image's format already declares them so.
            const int alpha = format == Argb32 || format == PremultipliedArgb32 ? pixel[3] : 255;
            line[x] = qRgba(pixel[2], pixel[1], pixel[0], alpha);
        }
    }
    return image;
}

}  // namespace pixaro::metafile::emfplus
