#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QTransform>

#include "picture/metafile/DeviceContext.h"

namespace pixaro::metafile {

// A logical pen as the painter strokes it on the target through `mapping`: GDI's widths,
// caps, joins and the pixel patterns of its dashed one-pixel pens.
QPen DevicePen(const Pen& pen, const QTransform& mapping);

// How the painter mixes a pen or brush by a binary raster operation; source-over for the
// copy and for those it cannot express.
QPainter::CompositionMode Rop2Composition(int rop);

// Where a brush paints: its hatches and patterns start at `patternOrigin` (target pixels),
// and hatch gaps take `opaqueBackground` when the background mode is OPAQUE.
struct BrushPlacement {
    QPointF patternOrigin;
    std::optional<QColor> opaqueBackground;
};

// Fills a path of target pixels with a logical brush.
void FillWithBrush(QPainter& painter, const QPainterPath& path, const Brush& brush,
                   const BrushPlacement& placement);

// One repeat of a hatch or pattern brush as raster operations see it, hatch gaps in the
// background colour; null for a brush of one colour.
QImage PatternTile(const Brush& brush, const QColor& background);

}  // namespace pixaro::metafile
