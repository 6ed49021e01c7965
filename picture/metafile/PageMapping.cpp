#include "picture/metafile/PageMapping.h"

#include <algorithm>
#include <cmath>

#include "picture/metafile/ClipState.h"

namespace pixaro::metafile {

PageMapping::PageMapping(const Header& header, const QRect& target)
    : header_(header), target_(target) {
    if (header.format == Format::PlaceableWmf) return;
    const QRectF& frame = header.box;
    deviceToTarget_ =
        QTransform::fromTranslate(-frame.left(), -frame.top()) *
        QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
        QTransform::fromTranslate(target.left(), target.top());
}

void PageMapping::SetMapMode(DcState& state, int mode) {
    if (mode >= MmText && mode <= MmAnisotropic) state.mapMode = mode;
}

void PageMapping::SetWindowExt(DcState& state, QPointF extent) {
    if (extent.x() != 0 && extent.y() != 0) state.windowExt = extent;
}

void PageMapping::SetViewportExt(DcState& state, QPointF extent) {
    if (extent.x() == 0 || extent.y() == 0) return;
    state.viewportExt = extent;
    state.viewportExtSet = true;
}

void PageMapping::ScaleWindowExt(DcState& state, double xNum, double xDenom, double yNum,
                                 double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    SetWindowExt(state,
                 QPointF(state.windowExt.x() * xNum / xDenom, state.windowExt.y() * yNum / yDenom));
}

void PageMapping::ScaleViewportExt(DcState& state, double xNum, double xDenom, double yNum,
                                   double yDenom) const {
    if (xDenom == 0 || yDenom == 0) return;
    const bool placeable = header_.format == Format::PlaceableWmf && !state.viewportExtSet;
    const QPointF extent =
        placeable ? QPointF(header_.box.width(), header_.box.height()) : state.viewportExt;
    SetViewportExt(state, QPointF(extent.x() * xNum / xDenom, extent.y() * yNum / yDenom));
}

void PageMapping::SetWorldTransform(DcState& state, const QTransform& transform) {
    if (Finite(transform) && transform.determinant() != 0) state.world = transform;
}

void PageMapping::ModifyWorldTransform(DcState& state, const QTransform& transform, int mode) {
    switch (mode) {
        case 1:
            state.world = QTransform();
            break;
        case 2:
            SetWorldTransform(state, transform * state.world);
            break;
        case 3:
            SetWorldTransform(state, state.world * transform);
            break;
        case 4:
            SetWorldTransform(state, transform);
            break;
        default:
            break;
    }
}

// The window maps onto a device the size of the bounding box, through the file's own
// viewport once it sets one; that device fills the target.
QTransform PageMapping::PlaceablePage(const DcState& state) const {
    const QRectF& box = header_.box;
    const QPointF viewportExt =
        state.viewportExtSet ? state.viewportExt : QPointF(box.width(), box.height());
    const double sx = viewportExt.x() / state.windowExt.x();
    const double sy = viewportExt.y() / state.windowExt.y();
    const QTransform page(sx, 0, 0, sy, state.viewportOrg.x() - state.windowOrg.x() * sx,
                          state.viewportOrg.y() - state.windowOrg.y() * sy);
    return page * QTransform(target_.width() / box.width(), 0, 0, target_.height() / box.height(),
                             target_.left(), target_.top());
}

QTransform PageMapping::EnhancedPage(const DcState& state) const {
    double sx = 1, sy = 1;
    auto metric = [&](double millimetres) {
        sx = millimetres * header_.devicePerMmX;
        sy = -millimetres * header_.devicePerMmY;
    };
    switch (state.mapMode) {
        case MmLoMetric:
            metric(0.1);
            break;
        case MmHiMetric:
            metric(0.01);
            break;
        case MmLoEnglish:
            metric(0.254);
            break;
        case MmHiEnglish:
            metric(0.0254);
            break;
        case MmTwips:
            metric(25.4 / 1440);
            break;
        case MmIsotropic:
        case MmAnisotropic:
            sx = state.viewportExt.x() / state.windowExt.x();
            sy = state.viewportExt.y() / state.windowExt.y();
            if (state.mapMode == MmIsotropic) {
                const double scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
            break;
        default:
            break;
    }
    const QTransform page(sx, 0, 0, sy, state.viewportOrg.x() - state.windowOrg.x() * sx,
                          state.viewportOrg.y() - state.windowOrg.y() * sy);
    return page * deviceToTarget_;
}

QTransform PageMapping::Page(const DcState& state) const {
    return header_.format == Format::PlaceableWmf ? PlaceablePage(state) : EnhancedPage(state);
}

QPointF PageMapping::PatternOrigin(QPointF brushOrigin) const {
    const QPointF origin = header_.format == Format::Emf ? deviceToTarget_.map(brushOrigin)
                                                         : QPointF(target_.topLeft()) + brushOrigin;
    return Rounded(origin);
}

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

QPointF Rounded(QPointF point) { return QPointF(std::round(point.x()), std::round(point.y())); }

QPainterPath Snapped(QPainterPath path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF point = Rounded(path.elementAt(i));
        path.setElementPositionAt(i, point.x(), point.y());
    }
    return path;
}

std::optional<QTransform> BoxToDevice(const QTransform& mapping, const QRectF& box,
                                      std::optional<double> insideMargin) {
    if (mapping.type() > QTransform::TxScale || box.width() == 0 || box.height() == 0) return {};
    const QPointF first = Rounded(mapping.map(box.topLeft()));
    const QPointF second = Rounded(mapping.map(box.bottomRight()));
    if (!Drawable(QRectF(first, second))) return {};
    const auto inset = [](double& a, double& b) {
        if (a < b)
            b -= 1;
        else if (b < a)
            a -= 1;
    };
    double left = first.x(), right = second.x(), top = first.y(), bottom = second.y();
    inset(left, right);
    inset(top, bottom);
    if (insideMargin) {
        // The figure shrinks until its outline's outer edge lies on the box.
        const auto shrink = [margin = *insideMargin](double& a, double& b) {
            const double step = std::min(margin, std::abs(b - a) / 2) * (a < b ? 1 : -1);
            a += step;
            b -= step;
        };
        shrink(left, right);
        shrink(top, bottom);
    }
    const double sx = (right - left) / box.width(), sy = (bottom - top) / box.height();
    return QTransform(sx, 0, 0, sy, left - box.left() * sx, top - box.top() * sy);
}

std::optional<std::pair<QPointF, QPointF>> DeviceCorners(const QTransform& mapping,
                                                         const QRectF& destination) {
    if (mapping.type() > QTransform::TxScale) return std::nullopt;
    const QPointF first = Rounded(mapping.map(destination.topLeft()));
    const QPointF second = Rounded(mapping.map(destination.bottomRight()));
    if (!Drawable(QRectF(first, second))) return std::nullopt;
    return std::pair{first, second};
}

}  // namespace pixaro::metafile
