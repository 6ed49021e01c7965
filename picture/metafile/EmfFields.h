#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include "picture/ByteView.h"
#include "picture/metafile/DeviceContext.h"
#include "picture/metafile/Fonts.h"

// The fields of enhanced metafile records as the player reads them. Offsets count from the
// record's start; a field that leaves the record throws OutOfBounds.
namespace pixaro::metafile::emf {

// Object indexes with this bit name a stock object rather than a slot of the table.
inline constexpr std::uint32_t StockObject = 0x80000000;

// A POINTL: two 32-bit coordinates.
QPointF PointL(const ByteView& r, std::size_t offset);

// A RECTL: left, top, right, bottom.
QRectF RectL(const ByteView& r, std::size_t offset);

// `count` points from `offset`, of 16-bit coordinates when `small`.
QPolygonF Points(const ByteView& r, std::size_t offset, std::size_t count, bool small);

// The point list of a POLY* record: bounds, count, points.
QPolygonF PolyPoints(const ByteView& r, bool small);

// The polygons of a POLYPOLY* record: bounds, their number, the total of points, each one's
// count, the points.
std::vector<QPolygonF> PolyPolyPoints(const ByteView& r, bool small);

// The region data of a region record: its size at `sizeAt`, the data at `dataAt`.
Region RegionOf(const ByteView& r, std::size_t sizeAt, std::size_t dataAt);

// The DIB whose info offset and size stand at `infoOffsetAt`, its bits' offset and size at
// `bitsOffsetAt`; a null image when there is none or it is damaged.
QImage BitmapOf(const ByteView& r, std::size_t infoOffsetAt, std::size_t bitsOffsetAt);

// The stock object that a selection of `index` (with the StockObject bit) means.
GdiObject StockObjectFor(std::uint32_t index);

// The characters of a text record, 8-bit in the font's encoding or UTF-16 when `wide`.
DecodedText TextOf(const ByteView& characters, bool wide, const LogicalFont& font);

}  // namespace pixaro::metafile::emf
