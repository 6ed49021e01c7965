#include "picture/metafile/Gradient.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPolygonF>

#include "picture/metafile/ClipState.h"
#include "picture/metafile/PageMapping.h"

namespace pixaro::metafile {

namespace {

constexpr int MaxGradientPixels = 1 << 24;

QColor Blend(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c, double wa,
             double wb, double wc) {
    const auto mix = [&](int (QColor::*channel)() const) {
        return std::clamp(
            static_cast<int>(std::lround((a.colour.*channel)() * wa + (b.colour.*channel)() * wb +
                                         (c.colour.*channel)() * wc)),
            0, 255);
    };
    return QColor(mix(&QColor::red), mix(&QColor::green), mix(&QColor::blue));
}

// A triangle shaded from its corners' colours, one pixel at a time within `area`.
QImage ShadedTriangle(const std::array<GradientVertex, 3>& v, const QRect& area) {
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPointF a = v[0].point, b = v[1].point, c = v[2].point;
    const double det = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    if (det == 0) return image;
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double py = area.top() + y + 0.5;
        for (int x = 0; x < area.width(); ++x) {
            const double px = area.left() + x + 0.5;
            const double wa =
                ((b.y() - c.y()) * (px - c.x()) + (c.x() - b.x()) * (py - c.y())) / det;
            const double wb =
                ((c.y() - a.y()) * (px - c.x()) + (a.x() - c.x()) * (py - c.y())) / det;
            const double wc = 1 - wa - wb;
            if (wa < 0 || wb < 0 || wc < 0) continue;
            line[x] = Blend(v[0], v[1], v[2], wa, wb, wc).rgb();
        }
    }
    return image;
}

}  // namespace

void PaintGradient(QPainter& painter, const QTransform& mapping, const QRect& target,
                   const std::vector<GradientVertex>& vertices,
                   const std::vector<std::array<std::uint32_t, 3>>& shapes, GradientMode mode) {
    // However many shapes a record holds, together they paint the target a few times at most.
    long long budget = 4LL * target.width() * target.height() + MaxGradientPixels / 16;
    for (const auto& shape : shapes) {
        if (budget <= 0) return;
        if (shape[0] >= vertices.size() || shape[1] >= vertices.size()) continue;
        GradientVertex first = vertices[shape[0]], second = vertices[shape[1]];
        first.point = Rounded(mapping.map(first.point));
        second.point = Rounded(mapping.map(second.point));
        if (mode != GradientMode::Triangles) {
            const QRectF box = QRectF(first.point, second.point).normalized();
            if (!Drawable(box) || box.isEmpty()) continue;
            const QRect covered = box.toAlignedRect().intersected(target);
            budget -= static_cast<long long>(covered.width()) * covered.height() + 1;
            const bool horizontal = mode == GradientMode::Horizontal;
            // Each pixel takes the colour at its own coordinate, not at its centre.
            const QPointF start = first.point + QPointF(0.5, 0.5);
            const QPointF end = second.point + QPointF(0.5, 0.5);
            QLinearGradient gradient(
                start, horizontal ? QPointF(end.x(), start.y()) : QPointF(start.x(), end.y()));
            gradient.setColorAt(0, first.colour);
            gradient.setColorAt(1, second.colour);
            painter.fillRect(box, gradient);
            continue;
        }
        if (shape[2] >= vertices.size()) continue;
        GradientVertex third = vertices[shape[2]];
        third.point = Rounded(mapping.map(third.point));
        const QRectF bounds = QPolygonF({first.point, second.point, third.point}).boundingRect();
        if (!Drawable(bounds)) continue;
        const QRect area = bounds.toAlignedRect().intersected(target);
        const long long pixels = static_cast<long long>(area.width()) * area.height();
        if (area.isEmpty() || pixels > MaxGradientPixels) continue;
        budget -= pixels + 1;
        painter.drawImage(area.topLeft(), ShadedTriangle({first, second, third}, area));
    }
}

}  // namespace pixaro::metafile
