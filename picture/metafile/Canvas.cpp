// The state of the device context, its mapping and its clipping.
#include "picture/metafile/Canvas.h"

#include <algorithm>
#include <cmath>

#include "picture/metafile/PageMapping.h"

namespace pixaro::metafile {

Canvas::Canvas(QPainter& painter, const QRect& target, const Header& header)
    : painter_(painter), target_(target), mapping_(header, target), blitter_(painter, target) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // An enhanced metafile plays in the advanced graphics mode, whose boxes keep their right
    // and bottom edge.
    boxesKeepLowerRight_ = header.format == Format::Emf;
    if (header.format == Format::PlaceableWmf) {
        state_.mapMode = MmAnisotropic;
        state_.windowOrg = header.box.topLeft();
        state_.windowExt = QPointF(header.box.width(), header.box.height());
    }
}

Canvas::~Canvas() { painter_.restore(); }

void Canvas::SaveDc() {
    if (saved_.size() < MaxSavedStates) saved_.push_back(state_);
}

void Canvas::RestoreDc(int which) {
    const auto count = static_cast<long long>(saved_.size());
    const long long keep = which < 0 ? count + which : static_cast<long long>(which) - 1;
    if (which == 0 || keep < 0 || keep >= count) return;
    state_ = saved_[static_cast<std::size_t>(keep)];
    saved_.resize(static_cast<std::size_t>(keep));
}

void Canvas::Select(const GdiObject& object) {
    if (const auto* pen = std::get_if<Pen>(&object))
        state_.pen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&object))
        state_.brush = *brush;
    else if (const auto* font = std::get_if<LogicalFont>(&object))
        state_.font = *font;
    else if (const auto* region = std::get_if<Region>(&object))
        SelectClipRegion(*region, RegionMode::Copy, false);
}

void Canvas::SelectFromTable(std::uint32_t index) {
    if (const GdiObject* object = objects_.Find(index)) Select(*object);
}

void Canvas::SetRop2(int rop) {
    if (rop >= R2Black && rop <= R2White) state_.rop2 = rop;
}

void Canvas::SetTextJustification(double extra, int breaks) {
    state_.breakExtra = extra;
    state_.breakCount = std::max(0, breaks);
}

// ---- mapping --------------------------------------------------------------------------

void Canvas::SetMapMode(int mode) { PageMapping::SetMapMode(state_, mode); }

void Canvas::SetWindowExt(QPointF extent) { PageMapping::SetWindowExt(state_, extent); }

void Canvas::SetViewportExt(QPointF extent) { PageMapping::SetViewportExt(state_, extent); }

void Canvas::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    PageMapping::ScaleWindowExt(state_, xNum, xDenom, yNum, yDenom);
}

void Canvas::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    mapping_.ScaleViewportExt(state_, xNum, xDenom, yNum, yDenom);
}

void Canvas::SetWorldTransform(const QTransform& transform) {
    PageMapping::SetWorldTransform(state_, transform);
}

void Canvas::ModifyWorldTransform(const QTransform& transform, int mode) {
    PageMapping::ModifyWorldTransform(state_, transform, mode);
}

QTransform Canvas::Mapping() const { return mapping_.Mapping(state_); }

// ---- clipping -------------------------------------------------------------------------

void Canvas::ApplyClip() { state_.clip.ApplyTo(painter_, target_, appliedClip_); }

void Canvas::IntersectClipRect(const QRectF& box) {
    state_.clip.Combine(MappedRect(Mapping(), box, target_), RegionMode::And, target_);
}

void Canvas::ExcludeClipRect(const QRectF& box) {
    state_.clip.Combine(MappedRect(Mapping(), box, target_), RegionMode::Diff, target_);
}

QRegion Canvas::DeviceRegion(const Region& region, bool deviceUnits) const {
    const QTransform mapping = deviceUnits ? mapping_.DeviceToTarget() : Mapping();
    QRegion result;
    for (const QRectF& rect : region.rects) result |= MappedRect(mapping, rect, target_);
    return result;
}

void Canvas::SelectClipRegion(const Region& region, RegionMode mode, bool deviceUnits) {
    if (mode == RegionMode::Copy && region.rects.empty()) {
        state_.clip.Reset();
        return;
    }
    state_.clip.Combine(DeviceRegion(region, deviceUnits), mode, target_);
}

void Canvas::OffsetClip(QPointF offset) {
    const QTransform mapping = Mapping();
    const QPointF shift = mapping.map(offset) - mapping.map(QPointF(0, 0));
    if (!Drawable(QRectF(shift, QSizeF(0, 0)))) return;
    state_.clip.Offset(
        QPoint(static_cast<int>(std::lround(shift.x())), static_cast<int>(std::lround(shift.y()))));
}

void Canvas::SelectClipPath(RegionMode mode) {
    const QPainterPath path = recorder_.Take();
    if (!Drawable(path)) return;
    QRegion region;
    for (const QPolygonF& polygon : path.toFillPolygons())
        region ^=
            PolygonRegion(polygon, state_.windingFill ? Qt::WindingFill : Qt::OddEvenFill, target_);
    state_.clip.Combine(region, mode, target_);
}

}  // namespace pixaro::metafile
