#include "picture/metafile/ClipState.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <QPolygonF>

namespace pixaro::metafile {

namespace {

// GDI rectangles leave out their right and bottom edge.
QRect PixelRect(const QRectF& box) {
    const QRectF normal = box.normalized();
    const auto clampPixel = [](double v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(std::round(v), -1.0e8, 1.0e8)) : 0;
    };
    return QRect(QPoint(clampPixel(normal.left()), clampPixel(normal.top())),
                 QPoint(clampPixel(normal.right()) - 1, clampPixel(normal.bottom()) - 1));
}

std::uint64_t NextGeneration() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

bool Drawable(const QRectF& bounds) {
    constexpr double limit = 1e8;
    return std::isfinite(bounds.left()) && std::isfinite(bounds.right()) &&
           std::isfinite(bounds.top()) && std::isfinite(bounds.bottom()) &&
           std::abs(bounds.left()) < limit && std::abs(bounds.right()) < limit &&
           std::abs(bounds.top()) < limit && std::abs(bounds.bottom()) < limit;
}

namespace {

// One pass of polygon clipping against a row: keeps the part at or below `edge` (at or above
// it when `below` is false). Winding numbers inside the kept part stay as they were, so both
// fill rules give the same pixels there.
QPolygonF CutAtRow(const QPolygonF& polygon, double edge, bool below) {
    const auto inside = [&](QPointF p) { return below ? p.y() >= edge : p.y() <= edge; };
    QPolygonF kept;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF from = polygon[i == 0 ? polygon.size() - 1 : i - 1];
        const QPointF to = polygon[i];
        if (inside(from) != inside(to)) {
            const double t = (edge - from.y()) / (to.y() - from.y());
            kept << QPointF(from.x() + t * (to.x() - from.x()), edge);
        }
        if (inside(to)) kept << to;
    }
    return kept;
}

}  // namespace

QRegion PolygonRegion(const QPolygonF& polygon, Qt::FillRule rule, const QRect& rows) {
    constexpr int BandRows = 50000;
    QRegion region;
    for (int top = rows.top(); top <= rows.bottom(); top += BandRows) {
        const int end = std::min(rows.bottom() + 1, top + BandRows);
        const QPolygonF band = CutAtRow(CutAtRow(polygon, top, true), end, false);
        if (band.size() > 2) region |= QRegion(band.toPolygon(), rule);
    }
    return region;
}

QRegion MappedRect(const QTransform& mapping, const QRectF& box, const QRect& rows) {
    const QPolygonF corners = mapping.map(QPolygonF(box.normalized()));
    if (mapping.type() <= QTransform::TxScale || !Drawable(corners.boundingRect()))
        return QRegion(PixelRect(corners.boundingRect()));
    return PolygonRegion(corners, Qt::OddEvenFill, rows);
}

void ClipState::Changed() { generation_ = NextGeneration(); }

void ClipState::Reset() {
    region_.reset();
    Changed();
}

void ClipState::Combine(const QRegion& region, RegionMode mode, const QRect& everything) {
    const QRegion current = region_.value_or(QRegion(everything));
    switch (mode) {
        case RegionMode::And:
            region_ = current & region;
            break;
        case RegionMode::Or:
            region_ = current | region;
            break;
        case RegionMode::Xor:
            region_ = current ^ region;
            break;
        case RegionMode::Diff:
            region_ = current - region;
            break;
        case RegionMode::Copy:
            region_ = region;
            break;
    }
    Changed();
}

void ClipState::Offset(QPoint shift) {
    if (!region_) return;
    region_->translate(shift);
    Changed();
}

void ClipState::ApplyTo(QPainter& painter, const QRect& target, std::uint64_t& applied) const {
    if (applied == generation_ + 1) return;
    applied = generation_ + 1;
    if (region_)
        painter.setClipRegion(*region_ & QRegion(target));
    else
        painter.setClipRect(target);
}

}  // namespace pixaro::metafile
