#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QTransform>

namespace pixaro::metafile {

// A corner of a gradient: where it lies (logical units) and its colour.
struct GradientVertex {
    QPointF point;
    QColor colour;
};

enum class GradientMode { Horizontal = 0, Vertical = 1, Triangles = 2 };

// Paints gradient rectangles or shaded triangles between the vertices that `shapes` name,
// mapped by `mapping` onto the target; however many shapes there are, together they paint
// the target a few times at most.
void PaintGradient(QPainter& painter, const QTransform& mapping, const QRect& target,
                   const std::vector<GradientVertex>& vertices,
                   const std::vector<std::array<std::uint32_t, 3>>& shapes, GradientMode mode);

}  // namespace pixaro::metafile
