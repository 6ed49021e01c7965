/*
 * Reads the composite fields of enhanced metafile records, such as point lists, regions, bitmaps
 * and text, into Qt and device context types. Lists are measured against the bytes at hand before
 * their points are read. An overlong point list throws OutOfBounds, while an unusable region or
 * bitmap gives an empty result, so a caller has to expect both.
 */
#include "picture/metafile/EmfFields.h"

#include "picture/metafile/Dib.h"

namespace pixaro::metafile::emf {

namespace {

// RGNDATA: a header of its own size with the rectangle count at 8, then the rectangles.
Region ReadRegionData(const ByteView& data) {
    Region region;
    const std::size_t headerSize = data.U32(0);
    const std::size_t count = data.U32(8);
    for (std::size_t i = 0; i < count && i < MaxRegionRects; ++i) {
        const std::size_t at = headerSize + 16 * i;
        // A list cut short keeps the rectangles read so far instead of throwing.
        if (!data.Has(at, 16)) break;
        const QRectF rect = RectL(data, at).normalized();
        region.rects.push_back(rect);
    }
    return region;
}

}  // namespace

QPointF PointL(const ByteView& r, std::size_t offset) {
    return QPointF(r.I32(offset), r.I32(offset + 4));
}

QRectF RectL(const ByteView& r, std::size_t offset) {
    return QRectF(QPointF(r.I32(offset), r.I32(offset + 4)),
                  QPointF(r.I32(offset + 8), r.I32(offset + 12)));
}

QPolygonF Points(const ByteView& r, std::size_t offset, std::size_t count, bool small) {
    const std::size_t size = small ? 4 : 8;
    // Dividing first bounds the count before it is multiplied or reserved: a 100-byte record can
    // hold at most 25 small points.
    if (count > r.Size() / size || !r.Has(offset, count * size)) throw OutOfBounds{};
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = offset + i * size;
        points.append(small ? QPointF(r.I16(at), r.I16(at + 2)) : PointL(r, at));
    }
    return points;
}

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
        // A count beyond the points left ends the list but keeps the earlier polygons: with 10
        // points and counts 4, 5 and 3, the third finds one point and is dropped.
        if (count > all.size() - used) break;
        result.push_back(all.mid(used, count));
        used += count;
    }
    return result;
}

QImage BitmapOf(const ByteView& r, std::size_t infoOffsetAt, std::size_t bitsOffsetAt) {
    const std::size_t infoOffset = r.U32(infoOffsetAt), infoSize = r.U32(infoOffsetAt + 4);
    const std::size_t bitsOffset = r.U32(bitsOffsetAt), bitsSize = r.U32(bitsOffsetAt + 4);
    if (infoSize == 0 || !r.Has(infoOffset, infoSize)) return {};
    // When the stated bits size overruns the record, the view from the bits' offset is used
    // instead, and the decoder judges whether that is enough.
    const ByteView bits =
        r.Has(bitsOffset, bitsSize) ? r.Sub(bitsOffset, bitsSize) : r.From(bitsOffset);
    return DecodeDib(r.Sub(infoOffset, infoSize), bits);
}

GdiObject StockObjectFor(std::uint32_t index) {
    // Clearing the stock bit leaves the stock number: 0x80000007 becomes 7, the black pen.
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

Region RegionOf(const ByteView& r, std::size_t sizeAt, std::size_t dataAt) {
    const std::size_t size = r.U32(sizeAt);
    return size > 0 && r.Has(dataAt, size) ? ReadRegionData(r.Sub(dataAt, size)) : Region{};
}

DecodedText TextOf(const ByteView& characters, bool wide, const LogicalFont& font) {
    if (!wide) return DecodeAnsiText(characters, font);
    QString text;
    text.reserve(static_cast<qsizetype>(characters.Size() / 2));
    // An odd last byte is not half of a character and is left out.
    for (std::size_t i = 0; i + 1 < characters.Size(); i += 2)
        text.append(QChar(characters.U16(i)));
    text = MapSymbolText(text, font);
    // A symbol's picture may take two units where its code took one.
    std::vector<std::size_t> perUnit;
    // The second unit of a surrogate pair counts zero, so a letter followed by a pair gives 1, 1,
    // 0.
    for (const QChar unit : text) perUnit.push_back(unit.isLowSurrogate() ? 0 : 1);
    return {text, perUnit};
}

}  // namespace pixaro::metafile::emf
