#pragma once

#include <cstddef>
#include <cstdint>

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include "picture/ByteView.h"

// The fields and objects of EMF+ records as the player reads them. Offsets count from the
// start of a record's data; a field that leaves it throws OutOfBounds.
namespace pixaro::metafile::emfplus {

inline constexpr std::uint16_t CompressedFlag = 0x4000;  // 16-bit integer coordinates
inline constexpr std::uint16_t RelativeFlag = 0x0800;    // points relative to the previous one

QColor Argb(std::uint32_t value);

// A rectangle of floats, or of 16-bit integers when `compressed`: x, y, width, height.
QRectF RectF(const ByteView& r, std::size_t at, bool compressed);

// `count` points from `at`: floats, 16-bit integers or relative offsets; `at` moves past them.
QPolygonF ReadPoints(const ByteView& r, std::size_t& at, std::size_t count, bool compressed,
                     bool relative);

// Units of `unit` to pixels of a reference device of `dpi` pixels an inch.
double UnitToDevice(std::uint32_t unit, double dpi);

struct Font {
    QString family;
    double emSize = 0;
    std::uint32_t unit = 0;
    std::uint32_t style = 0;
};

// The objects. A pen's width in other units than the world's is brought to world units
// through the reference device's `dpi` and the page transform's scale at the time it is read.
QBrush ReadBrush(const ByteView& data);
QPen ReadPen(const ByteView& data, double dpi, double pageScale);
QPainterPath ReadPath(const ByteView& data);
Font ReadFont(const ByteView& data);
QImage ReadImage(const ByteView& data);

}  // namespace pixaro::metafile::emfplus
