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

QRegion MappedRect(const QTransform& mapping, const QRectF& box) {
    const QPolygonF corners = mapping.map(QPolygonF(box.normalized()));
    if (mapping.type() <= QTransform::TxScale || !Drawable(corners.boundingRect()))
        return QRegion(PixelRect(corners.boundingRect()));
    return QRegion(corners.toPolygon());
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
