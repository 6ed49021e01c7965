#include "picture/metafile/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>

#include "picture/metafile/Dib.h"
#include "picture/metafile/FloodFill.h"
#include "picture/metafile/RasterOps.h"

namespace pixaro::metafile {

namespace {

constexpr std::size_t MaxSavedStates = 1024;
constexpr double MaxPenPixels = 100000;
constexpr int MaxGradientPixels = 1 << 24;
// What raster operations and flood fills may read back in one playing: many times the
// target, and never less than a preview's worth many times over.
constexpr std::size_t MinReadBackPixels = std::size_t{1} << 26, ReadBacksPerPixel = 16;

constexpr std::uint32_t RopSrcCopy = 0xCC0020, RopSrcPaint = 0xEE0086, RopSrcAnd = 0x8800C6,
                        RopSrcInvert = 0x660046, RopNotSrcCopy = 0x330008, RopSrcErase = 0x440328,
                        RopNotSrcErase = 0x1100A6, RopMergePaint = 0xBB0226, RopPatCopy = 0xF00021,
                        RopPatInvert = 0x5A0049, RopDstInvert = 0x550009, RopBlackness = 0x000042,
                        RopWhiteness = 0xFF0062;
constexpr int StretchHalftone = 4;

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

bool Drawable(const QPainterPath& path) { return metafile::Drawable(path.controlPointRect()); }

// How many target pixels the unit square covers along each axis, at least one.
QSize DevicePixels(const QTransform& unit) {
    const QRectF area = unit.mapRect(QRectF(0, 0, 1, 1));
    return QSize(std::max(1, static_cast<int>(std::lround(area.width()))),
                 std::max(1, static_cast<int>(std::lround(area.height()))));
}

QPainter::CompositionMode SourceComposition(std::uint32_t rop) {
    switch (rop) {
        case RopSrcPaint:
            return QPainter::RasterOp_SourceOrDestination;
        case RopSrcAnd:
            return QPainter::RasterOp_SourceAndDestination;
        case RopSrcInvert:
            return QPainter::RasterOp_SourceXorDestination;
        case RopNotSrcCopy:
            return QPainter::RasterOp_NotSource;
        case RopSrcErase:
            return QPainter::RasterOp_SourceAndNotDestination;
        case RopNotSrcErase:
            return QPainter::RasterOp_NotSourceAndNotDestination;
        case RopMergePaint:
            return QPainter::RasterOp_NotSourceOrDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

// Whether QPainter mixes a bitmap by this raster operation itself.
bool PainterMixes(std::uint32_t rop) {
    return Rop3Code(rop) == Rop3Code(RopSrcCopy) ||
           SourceComposition(rop) != QPainter::CompositionMode_SourceOver;
}

// What one side of a mask blit's mask puts down when the mask alone keeps it apart from
// the other: the source, black or white, or a null image for leaving the destination.
// None for an operation that mixes.
std::optional<QImage> MaskSide(std::uint8_t code, const QImage& source) {
    constexpr std::uint8_t Blackness = 0x00, DstCopy = 0xAA, SrcCopy = 0xCC, Whiteness = 0xFF;
    switch (code) {
        case SrcCopy:
            return source;
        case Blackness:
        case Whiteness: {
            QImage filled(source.size(), QImage::Format_RGB32);
            filled.fill(code == Whiteness ? Qt::white : Qt::black);
            return filled;
        }
        case DstCopy:
            return QImage();
        default:
            return std::nullopt;
    }
}

// GDI's hatch bitmaps, top row first, the leftmost pixel in the high bit.
constexpr std::uint8_t HatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

QImage HatchImage(int hatch, const QColor& colour) {
    const auto& rows = HatchRows[hatch >= 0 && hatch < 6 ? hatch : 5];
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x)) image.setPixelColor(x, y, colour);
    return image;
}

// GDI's dash patterns for one-pixel pens, in pixels.
QVector<qreal> PixelDashes(int style) {
    switch (style) {
        case PsDash:
            return {18, 6};
        case PsDot:
            return {3, 3};
        case PsDashDot:
            return {9, 6, 3, 6};
        default:
            return {9, 3, 3, 3, 3, 3};
    }
}

double ParametricAngle(const QRectF& box, QPointF point) {
    const QPointF center = box.center();
    const double dx = (point.x() - center.x()) / (box.width() / 2);
    const double dy = (center.y() - point.y()) / (box.height() / 2);
    return std::atan2(dy, dx) * 180 / M_PI;
}

// Device coordinates are whole pixels, as GDI rounds them after mapping.
QPointF Rounded(QPointF point) { return QPointF(std::round(point.x()), std::round(point.y())); }

QPainterPath Snapped(QPainterPath path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF point = Rounded(path.elementAt(i));
        path.setElementPositionAt(i, point.x(), point.y());
    }
    return path;
}

bool Straight(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isCurveTo()) return false;
    return true;
}

QPainterPath Beziers(QPointF start, const QPolygonF& controls) {
    QPainterPath path(start);
    for (qsizetype i = 0; i + 2 < controls.size(); i += 3)
        path.cubicTo(controls[i], controls[i + 1], controls[i + 2]);
    return path;
}

QPainter::CompositionMode Rop2Composition(int rop) {
    switch (rop) {
        case R2NotMergePen:
            return QPainter::RasterOp_NotSourceAndNotDestination;
        case R2MaskNotPen:
            return QPainter::RasterOp_NotSourceAndDestination;
        case R2NotCopyPen:
            return QPainter::RasterOp_NotSource;
        case R2MaskPenNot:
            return QPainter::RasterOp_SourceAndNotDestination;
        case R2Not:
            return QPainter::RasterOp_NotDestination;
        case R2XorPen:
            return QPainter::RasterOp_SourceXorDestination;
        case R2NotMaskPen:
            return QPainter::RasterOp_NotSourceOrNotDestination;
        case R2MaskPen:
            return QPainter::RasterOp_SourceAndDestination;
        case R2NotXorPen:
            return QPainter::RasterOp_NotSourceXorDestination;
        case R2MergeNotPen:
            return QPainter::RasterOp_NotSourceOrDestination;
        case R2MergePenNot:
            return QPainter::RasterOp_SourceOrNotDestination;
        case R2MergePen:
            return QPainter::RasterOp_SourceOrDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

}  // namespace

Canvas::Canvas(QPainter& painter, const QRect& target, const Header& header)
    : painter_(painter),
      target_(target),
      header_(header),
      readBackBudget_(
          std::max(MinReadBackPixels, ReadBacksPerPixel * static_cast<std::size_t>(target.width()) *
                                          static_cast<std::size_t>(target.height()))) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (header.format == Format::PlaceableWmf) {
        state_.mapMode = MmAnisotropic;
        state_.windowOrg = header.box.topLeft();
        state_.windowExt = QPointF(header.box.width(), header.box.height());
    } else {
        const QRectF& frame = header.box;
        deviceToTarget_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                          QTransform::fromScale(target.width() / frame.width(),
                                                target.height() / frame.height()) *
                          QTransform::fromTranslate(target.left(), target.top());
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

void Canvas::SetMapMode(int mode) {
    if (mode >= MmText && mode <= MmAnisotropic) state_.mapMode = mode;
}

void Canvas::SetWindowExt(QPointF extent) {
    if (extent.x() != 0 && extent.y() != 0) state_.windowExt = extent;
}

void Canvas::SetViewportExt(QPointF extent) {
    if (extent.x() == 0 || extent.y() == 0) return;
    state_.viewportExt = extent;
    state_.viewportExtSet = true;
}

void Canvas::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    SetWindowExt(
        QPointF(state_.windowExt.x() * xNum / xDenom, state_.windowExt.y() * yNum / yDenom));
}

void Canvas::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    const bool placeable = header_.format == Format::PlaceableWmf && !state_.viewportExtSet;
    const QPointF extent =
        placeable ? QPointF(header_.box.width(), header_.box.height()) : state_.viewportExt;
    SetViewportExt(QPointF(extent.x() * xNum / xDenom, extent.y() * yNum / yDenom));
}

void Canvas::SetWorldTransform(const QTransform& transform) {
    if (Finite(transform) && transform.determinant() != 0) state_.world = transform;
}

void Canvas::ModifyWorldTransform(const QTransform& transform, int mode) {
    switch (mode) {
        case 1:
            state_.world = QTransform();
            break;
        case 2:
            SetWorldTransform(transform * state_.world);
            break;
        case 3:
            SetWorldTransform(state_.world * transform);
            break;
        case 4:
            SetWorldTransform(transform);
            break;
        default:
            break;
    }
}

// The window maps onto a device the size of the bounding box, through the file's own
// viewport once it sets one; that device fills the target.
QTransform Canvas::PlaceableTransform() const {
    const QRectF& box = header_.box;
    const QPointF viewportExt =
        state_.viewportExtSet ? state_.viewportExt : QPointF(box.width(), box.height());
    const double sx = viewportExt.x() / state_.windowExt.x();
    const double sy = viewportExt.y() / state_.windowExt.y();
    const QTransform page(sx, 0, 0, sy, state_.viewportOrg.x() - state_.windowOrg.x() * sx,
                          state_.viewportOrg.y() - state_.windowOrg.y() * sy);
    return page * QTransform(target_.width() / box.width(), 0, 0, target_.height() / box.height(),
                             target_.left(), target_.top());
}

QTransform Canvas::EnhancedTransform() const {
    double sx = 1, sy = 1;
    auto metric = [&](double millimetres) {
        sx = millimetres * header_.devicePerMmX;
        sy = -millimetres * header_.devicePerMmY;
    };
    switch (state_.mapMode) {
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
            sx = state_.viewportExt.x() / state_.windowExt.x();
            sy = state_.viewportExt.y() / state_.windowExt.y();
            if (state_.mapMode == MmIsotropic) {
                const double scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
            break;
        default:
            break;
    }
    const QTransform page(sx, 0, 0, sy, state_.viewportOrg.x() - state_.windowOrg.x() * sx,
                          state_.viewportOrg.y() - state_.windowOrg.y() * sy);
    return page * deviceToTarget_;
}

QTransform Canvas::PageTransform() const {
    return header_.format == Format::PlaceableWmf ? PlaceableTransform() : EnhancedTransform();
}

QTransform Canvas::Mapping() const { return state_.world * PageTransform(); }

double Canvas::LinearScale(const QTransform& mapping) const {
    return std::sqrt(std::abs(mapping.determinant()));
}

// GDI's boxes leave out their right and bottom edge: the box's corners, rounded on the
// device, with the larger of each pair one pixel in. None when the mapping turns the box.
std::optional<QTransform> Canvas::BoxToDevice(const QRectF& box, bool insideFrame) const {
    const QTransform mapping = Mapping();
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
    if (insideFrame) {
        // The figure shrinks until its outline's outer edge lies on the box.
        const double margin = (DevicePen().widthF() - 1) / 2;
        const auto shrink = [margin](double& a, double& b) {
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

// ---- drawing --------------------------------------------------------------------------

// Where all geometry goes: into the path being recorded, or onto the painter.
void Canvas::Emit(const QPainterPath& device, Ink ink, bool continues) {
    if (recorder_.Recording()) {
        recorder_.Add(device, continues);
        return;
    }
    Paint(device, ink);
}

void Canvas::EmitLogical(const QPainterPath& logical, Ink ink, bool continues) {
    if (logical.isEmpty()) return;
    Emit(Snapped(Mapping().map(logical)), ink, continues);
}

void Canvas::EmitBox(const QRectF& box, const QPainterPath& shape, Ink ink) {
    if (shape.isEmpty()) return;
    // An inside-frame pen keeps the outline of a closed figure within its box.
    const bool insideFrame =
        ink == Ink::FillAndStroke && (state_.pen.style & PsStyleMask) == PsInsideFrame;
    const std::optional<QTransform> toDevice = BoxToDevice(box, insideFrame);
    Emit(toDevice ? toDevice->map(shape) : Mapping().map(shape), ink);
}

void Canvas::MoveTo(QPointF point) {
    state_.position = point;
    recorder_.MoveTo(Rounded(Mapping().map(point)));
}

void Canvas::LineTo(QPointF point) {
    QPainterPath line(state_.position);
    line.lineTo(point);
    state_.position = point;
    EmitLogical(line, Ink::Stroke, true);
}

void Canvas::Polyline(const QPolygonF& points) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    EmitLogical(path, Ink::Stroke);
}

void Canvas::PolylineTo(const QPolygonF& points) {
    if (points.isEmpty()) return;
    QPainterPath path(state_.position);
    for (const QPointF& point : points) path.lineTo(point);
    state_.position = points.back();
    EmitLogical(path, Ink::Stroke, true);
}

void Canvas::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4) return;
    EmitLogical(Beziers(points.front(), points.mid(1)), Ink::Stroke);
}

void Canvas::PolyBezierTo(const QPolygonF& points) {
    if (points.size() < 3) return;
    const QPainterPath path = Beziers(state_.position, points);
    state_.position = points[(points.size() / 3) * 3 - 1];
    EmitLogical(path, Ink::Stroke, true);
}

void Canvas::Polygon(const QPolygonF& points) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    EmitLogical(path, Ink::FillAndStroke);
}

void Canvas::PolyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2) continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    EmitLogical(path, Ink::FillAndStroke);
}

void Canvas::PolyPolyline(const std::vector<QPolygonF>& polylines) {
    QPainterPath path;
    for (const QPolygonF& polyline : polylines)
        if (polyline.size() >= 2) path.addPolygon(polyline);
    EmitLogical(path, Ink::Stroke);
}

void Canvas::PolyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types) {
    constexpr std::uint8_t CloseFigure = 0x01, LineTo = 0x02, BezierTo = 0x04, MoveTo = 0x06;
    QPainterPath path(state_.position);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const std::uint8_t type = types[static_cast<std::size_t>(i)];
        switch (type & ~CloseFigure) {
            case MoveTo:
                path.moveTo(points[i]);
                break;
            case LineTo:
                path.lineTo(points[i]);
                break;
            case BezierTo:
                if (i + 2 >= points.size()) return;
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
                i += 2;
                break;
            default:
                return;  // GDI draws nothing of a list with an unknown kind
        }
        // A Bézier's flag is on its last point.
        if (types[static_cast<std::size_t>(i)] & CloseFigure) path.closeSubpath();
    }
    if (points.isEmpty()) return;
    state_.position = path.currentPosition();
    EmitLogical(path, Ink::Stroke, true);
}

void Canvas::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    EmitBox(box, path, Ink::FillAndStroke);
}

void Canvas::RoundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    EmitBox(box, path, Ink::FillAndStroke);
}

void Canvas::Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    EmitBox(box, path, Ink::FillAndStroke);
}

QPainterPath Canvas::ArcPath(const QRectF& given, QPointF start, QPointF end, ArcKind kind) const {
    const QRectF box = given.normalized();
    QPainterPath path;
    if (box.width() <= 0 || box.height() <= 0) return path;
    const double from = ParametricAngle(box, start);
    double sweep = ParametricAngle(box, end) - from;
    while (sweep <= 0) sweep += 360;
    // Arcs run counter-clockwise on the device unless the file asked for clockwise.
    const bool flipped = Mapping().determinant() < 0;
    if (state_.clockwiseArcs != flipped) sweep -= 360;
    if (sweep == 0) sweep = -360;
    switch (kind) {
        case ArcKind::Pie:
            path.moveTo(box.center());
            path.arcTo(box, from, sweep);
            path.closeSubpath();
            break;
        case ArcKind::ArcTo:
            path.moveTo(state_.position);
            path.arcTo(box, from, sweep);
            break;
        default:
            path.arcMoveTo(box, from);
            path.arcTo(box, from, sweep);
            if (kind == ArcKind::Chord) path.closeSubpath();
            break;
    }
    return path;
}

void Canvas::Arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    const QPainterPath path = ArcPath(box, start, end, kind);
    if (kind == ArcKind::ArcTo) {
        if (!path.isEmpty()) state_.position = path.currentPosition();
        EmitLogical(path, Ink::Stroke, true);
        return;
    }
    const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    EmitBox(box, path, closed ? Ink::FillAndStroke : Ink::Stroke);
}

void Canvas::AngleArc(QPointF center, double radius, double startDegrees, double sweepDegrees) {
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(state_.position);
    path.arcTo(box, startDegrees, std::clamp(sweepDegrees, -3600.0, 3600.0));
    state_.position = path.currentPosition();
    EmitLogical(path, Ink::Stroke, true);
}

void Canvas::SetPixel(QPointF point, const QColor& color) {
    const QRectF cell = Mapping().mapRect(QRectF(point, QSizeF(1, 1)));
    const QRectF pixel(Rounded(cell.topLeft()), QSizeF(std::max(1.0, std::round(cell.width())),
                                                       std::max(1.0, std::round(cell.height()))));
    if (!Drawable(pixel)) return;
    ApplyClip();
    painter_.fillRect(pixel, color);
}

bool Canvas::SetCompositionForRop2() {
    if (state_.rop2 == R2Nop) return false;
    painter_.setCompositionMode(Rop2Composition(state_.rop2));
    return true;
}

void Canvas::Paint(const QPainterPath& given, Ink ink) {
    if (given.isEmpty()) return;
    if (state_.rop2 != R2Nop && Rop2TakesDestination(state_.rop2)) readsDestination_ = true;
    if (!Drawable(given)) return;
    ApplyClip();
    if (!SetCompositionForRop2()) return;
    // Raster operations mix colours bit by bit; partly covered edge pixels would not mix.
    const bool smooth = state_.rop2 == R2CopyPen;
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
    QPainterPath path = given;
    path.setFillRule(state_.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    // R2_BLACK and R2_WHITE paint in their own colour whatever pen and brush say.
    const bool fixedColour = state_.rop2 == R2Black || state_.rop2 == R2White;
    const QColor fixed = state_.rop2 == R2White ? Qt::white : Qt::black;
    if (ink != Ink::Stroke) {
        Brush brush = state_.brush;
        if (fixedColour && brush.style != BsNull) brush = Brush{BsSolid, fixed, 0, {}};
        FillDevicePath(path, brush);
    }
    QPen pen = ink == Ink::Fill ? QPen(Qt::NoPen) : DevicePen();
    if (fixedColour) pen.setColor(fixed);
    if (pen.style() != Qt::NoPen) {
        if (pen.widthF() < 1.5 && Straight(path)) {
            // One-pixel lines on whole pixels, drawn as GDI draws them: without the last
            // pixel of each line and without grey edges.
            pen.setWidth(0);
            pen.setCapStyle(Qt::FlatCap);
            painter_.setRenderHint(QPainter::Antialiasing, false);
            painter_.strokePath(path, pen);
        } else {
            // GDI centres a line of odd width on the pixel its coordinate names; QPainter
            // puts that coordinate on the pixel's edge.
            const bool odd = static_cast<long long>(std::lround(pen.widthF())) % 2 == 1;
            painter_.strokePath(odd ? path.translated(0.5, 0.5) : path, pen);
        }
    }
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Hatches and patterns start at the brush origin, in pixels of the device.
QPointF Canvas::PatternOrigin() const {
    const QPointF origin = header_.format == Format::Emf
                               ? deviceToTarget_.map(state_.brushOrigin)
                               : QPointF(target_.topLeft()) + state_.brushOrigin;
    return Rounded(origin);
}

QBrush Canvas::PatternBrush(const QImage& pattern) const {
    const QPointF origin = PatternOrigin();
    QBrush brush(pattern);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    return brush;
}

// One repeat of a hatch or pattern brush as raster operations see it, hatch gaps in the
// background colour; null for a brush of one colour.
QImage Canvas::PatternTile(const Brush& brush) const {
    switch (brush.style) {
        case BsHatched: {
            QImage tile(8, 8, QImage::Format_RGB32);
            tile.fill(state_.backgroundColor);
            QPainter painter(&tile);
            painter.drawImage(0, 0, HatchImage(brush.hatch, brush.color));
            return tile;
        }
        case BsPattern:
        case BsDibPattern:
        case BsDibPatternPt:
            return brush.pattern;
        default:
            return {};
    }
}

void Canvas::FillDevicePath(const QPainterPath& path, const Brush& brush) {
    if (!Drawable(path)) return;
    switch (brush.style) {
        case BsNull:
            return;
        case BsHatched:
            // The gaps of a hatch show the background colour when the mode is OPAQUE.
            if (state_.opaqueBackground) painter_.fillPath(path, state_.backgroundColor);
            painter_.fillPath(path, PatternBrush(HatchImage(brush.hatch, brush.color)));
            return;
        case BsPattern:
        case BsDibPattern:
        case BsDibPatternPt:
            if (!brush.pattern.isNull()) {
                painter_.fillPath(path, PatternBrush(brush.pattern));
                return;
            }
            break;
        default:
            break;
    }
    painter_.fillPath(path, brush.color);
}

QPen Canvas::DevicePen() const {
    const Pen& pen = state_.pen;
    const int style = static_cast<int>(pen.style & PsStyleMask);
    if (style == PsNull) return QPen(Qt::NoPen);
    const bool geometric = pen.style & PsGeometric;
    // No pen is thinner than one device pixel.
    const double width = std::max(1.0, std::abs(pen.width) * LinearScale(Mapping()));
    QPen result(pen.color, std::isfinite(width) ? std::min(width, MaxPenPixels) : 1.0);
    if (geometric) {
        const std::uint32_t cap = pen.style & PsEndCapMask, join = pen.style & PsJoinMask;
        result.setCapStyle(cap == PsEndCapSquare ? Qt::SquareCap
                           : cap == PsEndCapFlat ? Qt::FlatCap
                                                 : Qt::RoundCap);
        result.setJoinStyle(join == PsJoinBevel   ? Qt::BevelJoin
                            : join == PsJoinMiter ? Qt::MiterJoin
                                                  : Qt::RoundJoin);
    } else {
        // A one-pixel line covers its pixels from start to end and no further; wider
        // lines get round ends.
        result.setCapStyle(width < 1.5 ? Qt::FlatCap : Qt::RoundCap);
        result.setJoinStyle(Qt::RoundJoin);
    }
    if (style >= PsDash && style <= PsDashDotDot) {
        if (geometric) {
            result.setStyle(static_cast<Qt::PenStyle>(style + 1));
        } else if (width < 1.5) {
            // Dashed cosmetic pens keep their pixel pattern; wider ones draw solid.
            result.setCapStyle(Qt::FlatCap);
            result.setDashPattern(PixelDashes(style));
        }
    } else if (style == PsUserStyle && !pen.userDashes.empty()) {
        QVector<qreal> dashes;
        const double scale = LinearScale(Mapping()) / width;
        for (double dash : pen.userDashes) dashes.append(std::max(0.1, std::abs(dash) * scale));
        if (dashes.size() % 2) dashes.append(dashes.back());
        result.setCapStyle(Qt::FlatCap);
        result.setDashPattern(dashes);
    }
    return result;
}

// ---- text -----------------------------------------------------------------------------

void Canvas::Text(QPointF origin, const QString& text, const std::vector<double>& advances,
                  int options, const std::optional<QRectF>& box) {
    const QTransform mapping = Mapping();
    ApplyClip();
    if ((options & EtoOpaque) && box) {
        QPainterPath area;
        area.addRect(box->normalized());
        painter_.fillPath(Snapped(mapping.map(area)), state_.backgroundColor);
    }
    if (text.isEmpty()) return;
    const QPointF reference = (state_.textAlign & TaUpdateCp) ? state_.position : origin;
    const TextStyle style{state_.font, state_.textAlign, state_.charExtra, state_.breakExtra,
                          state_.breakCount};
    const std::optional<TextLayout> layout = LayOutText(text, advances, style, mapping, reference);
    if (!layout) return;
    if (state_.textAlign & TaUpdateCp) state_.position.rx() += layout->logicalAdvance;
    painter_.save();
    if ((options & EtoClipped) && box) {
        QPainterPath area;
        area.addRect(box->normalized());
        painter_.setClipPath(Snapped(mapping.map(area)), Qt::IntersectClip);
    }
    DrawText(*layout, text);
    painter_.restore();
}

void Canvas::DrawText(const TextLayout& layout, const QString& text) {
    const QFontMetricsF metrics(layout.font);
    // Text that cannot reach the target is not laid out at all.
    double lowest = std::min(0.0, layout.background.width());
    double highest = std::max(0.0, layout.background.width());
    for (double offset : layout.offsets) {
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    const QRectF extent(layout.start.x() + lowest, layout.background.top(),
                        highest - lowest + metrics.maxWidth(), layout.background.height());
    const QRectF device = layout.toDevice.mapRect(extent);
    if (!Drawable(device) || !device.intersects(QRectF(target_))) return;
    painter_.setWorldTransform(layout.toDevice * painter_.worldTransform());
    if (state_.opaqueBackground) painter_.fillRect(layout.background, state_.backgroundColor);
    painter_.setFont(layout.font);
    painter_.setPen(state_.textColor);
    if (layout.offsets.empty()) {
        painter_.drawText(layout.start, text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate()) continue;
        // A character beyond the first plane is two units, drawn together.
        const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
        painter_.drawText(layout.start + QPointF(layout.offsets[static_cast<std::size_t>(i)], 0),
                          text.mid(i, units));
    }
}

// ---- bitmaps --------------------------------------------------------------------------

// The destination's corners on whole device pixels, in the order the file gives them (a
// negative extent mirrors); none when the mapping turns the picture.
std::optional<std::pair<QPointF, QPointF>> Canvas::DeviceCorners(const QRectF& destination) const {
    const QTransform mapping = Mapping();
    if (mapping.type() > QTransform::TxScale) return std::nullopt;
    const QPointF first = Rounded(mapping.map(destination.topLeft()));
    const QPointF second = Rounded(mapping.map(destination.bottomRight()));
    if (!Drawable(QRectF(first, second))) return std::nullopt;
    return std::pair{first, second};
}

void Canvas::Bitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                    std::uint32_t rop) {
    const std::uint8_t code = Rop3Code(rop);
    if (!TakesSource(code)) {
        PatBlt(destination, rop);
        return;
    }
    if (TakesDestination(code)) readsDestination_ = true;
    const QRectF from = source.normalized().intersected(QRectF(image.rect()));
    if (image.isNull() || from.isEmpty() || destination.width() == 0 || destination.height() == 0)
        return;
    const std::optional<std::pair<QPointF, QPointF>> corners = DeviceCorners(destination);
    if (!PainterMixes(rop) && corners && MixBitmap(*corners, image, from, {}, {}, code, code))
        return;
    QTransform unit;
    if (corners) {
        const auto [first, second] = *corners;
        unit =
            QTransform(second.x() - first.x(), 0, 0, second.y() - first.y(), first.x(), first.y());
    } else {
        unit = QTransform(destination.width(), 0, 0, destination.height(), destination.x(),
                          destination.y()) *
               Mapping();
    }
    DrawBitmap(unit, image, from, rop);
}

void Canvas::MaskBitmap(const QRectF& destination, const QImage& image, QPoint sourceOrigin,
                        const QImage& mask, QPoint maskOrigin, std::uint32_t rop4) {
    const std::uint8_t fore = Rop3Code(rop4), back = static_cast<std::uint8_t>(rop4 >> 24);
    const QRectF source(sourceOrigin, destination.size());
    if (mask.isNull()) {
        Bitmap(destination, image, source, rop4 & 0xFFFFFF);
        return;
    }
    const std::optional<QImage> foreSide = MaskSide(fore, image), backSide = MaskSide(back, image);
    if (foreSide && backSide) {
        // Copies, black, white and the untouched destination need no pixel read back.
        for (const auto& [side, set] : {std::pair{&*foreSide, true}, std::pair{&*backSide, false}})
            if (!side->isNull())
                Bitmap(destination, Masked(*side, mask, sourceOrigin, maskOrigin, set), source,
                       RopSrcCopy);
        return;
    }
    if (TakesDestination(fore) || TakesDestination(back)) readsDestination_ = true;
    const QRectF from = source.normalized().intersected(QRectF(image.rect()));
    if (from.isEmpty()) return;
    const std::optional<std::pair<QPointF, QPointF>> corners = DeviceCorners(destination);
    if (corners && MixBitmap(*corners, image, from, mask, maskOrigin - sourceOrigin, fore, back))
        return;
    // Where the target cannot be read back, the foreground operation throughout.
    Bitmap(destination, image, source, rop4 & 0xFFFFFF);
}

// Mixes brush, source (stretched from `from`, when the operation takes it) and the pixels
// already there, by `fore` where the mask is set or there is none, else by `back`. False
// when the target cannot be read back.
bool Canvas::MixBitmap(const std::pair<QPointF, QPointF>& corners, const QImage& source,
                       const QRectF& from, const QImage& mask, QPoint maskShift, std::uint8_t fore,
                       std::uint8_t back) {
    const QImage* target = ReadableTarget();
    if (!target) return false;
    const auto [first, second] = corners;
    const QRect area = QRectF(first, second).normalized().toRect() & target->rect() & target_;
    const bool patterned = TakesPattern(fore) || TakesPattern(back);
    // A hollow brush paints nothing.
    if (area.isEmpty() || (patterned && state_.brush.style == BsNull)) return true;
    const auto pixels =
        static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height());
    if (pixels > readBackBudget_) {
        readBackBudget_ = 0;
        return true;
    }
    readBackBudget_ -= pixels;
    const QImage tile = PatternTile(state_.brush);
    const QPointF origin = PatternOrigin();
    const int tileX = tile.isNull() ? 0 : static_cast<int>(std::fmod(origin.x(), tile.width()));
    const int tileY = tile.isNull() ? 0 : static_cast<int>(std::fmod(origin.y(), tile.height()));
    const auto wrap = [](int value, int size) { return ((value % size) + size) % size; };
    // Each device pixel takes the source pixel its centre falls in.
    const auto sample = [](int device, double start, double end, double low, double high) {
        const double at = low + (device + 0.5 - start) * (high - low) / (end - start);
        return static_cast<int>(std::clamp(std::floor(at), low, high - 1));
    };
    QImage mixed(area.size(), QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mixed.scanLine(y - area.top()));
        const int row =
            source.isNull() ? 0 : sample(y, first.y(), second.y(), from.top(), from.bottom());
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb pattern = state_.brush.color.rgb(), pixel = 0;
            bool set = true;
            if (!tile.isNull())
                pattern = tile.pixel(wrap(x - tileX, tile.width()), wrap(y - tileY, tile.height()));
            if (!source.isNull()) {
                const QPoint at(sample(x, first.x(), second.x(), from.left(), from.right()), row);
                pixel = source.pixel(at);
                set = mask.isNull() || MaskSet(mask, at + maskShift);
            }
            line[x - area.left()] =
                0xFF000000u | MixRop3(set ? fore : back, pattern, pixel, target->pixel(x, y));
        }
    }
    ApplyClip();
    painter_.drawImage(area.topLeft(), mixed);
    return true;
}

const QImage* Canvas::ReadableTarget() const {
    const auto* image = dynamic_cast<const QImage*>(painter_.device());
    return image && painter_.deviceTransform().isIdentity() ? image : nullptr;
}

void Canvas::ParallelogramBitmap(const std::array<QPointF, 3>& corners, const QImage& image,
                                 const QRectF& source) {
    const QRectF from = source.normalized().intersected(QRectF(image.rect()));
    if (image.isNull() || from.isEmpty()) return;
    const QPointF across = corners[1] - corners[0], down = corners[2] - corners[0];
    const QTransform logical(across.x(), across.y(), down.x(), down.y(), corners[0].x(),
                             corners[0].y());
    DrawBitmap(logical * Mapping(), image, from, RopSrcCopy);
}

// Draws the `from` part of `image` onto the unit square, which `unit` maps to the target.
void Canvas::DrawBitmap(const QTransform& unit, const QImage& image, const QRectF& from,
                        std::uint32_t rop) {
    if (!Finite(unit) || unit.determinant() == 0 || !Drawable(unit.mapRect(QRectF(0, 0, 1, 1))))
        return;
    ApplyClip();
    painter_.save();
    painter_.setWorldTransform(unit * painter_.worldTransform());
    painter_.setCompositionMode(SourceComposition(rop));
    const bool halftone = state_.stretchMode == StretchHalftone;
    const bool upright = painter_.worldTransform().type() <= QTransform::TxScale;
    const QSize pixels = DevicePixels(painter_.worldTransform());
    if (halftone && upright && (pixels.width() < from.width() || pixels.height() < from.height())) {
        // Halftone shrinking averages every source pixel into the one it falls in, where
        // smooth sampling would skip the thin strokes between its samples.
        const QImage shrunk = image.copy(from.toAlignedRect())
                                  .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter_.drawImage(QRectF(0, 0, 1, 1), shrunk, QRectF(shrunk.rect()));
    } else {
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, halftone);
        painter_.drawImage(QRectF(0, 0, 1, 1), image, from);
    }
    painter_.restore();
}

void Canvas::FloodFill(QPointF start, const QColor& colour, bool surface) {
    readsDestination_ = true;
    // Only a picture drawn into memory can be read back; elsewhere nothing is filled.
    const QImage* image = ReadableTarget();
    if (!image) return;
    ApplyClip();
    const QRegion within =
        painter_.hasClipping() ? painter_.clipRegion() & target_ : QRegion(target_);
    const QPointF device = Rounded(Mapping().map(start));
    if (!Drawable(QRectF(device, QSizeF(1, 1)))) return;
    const QRegion reached =
        FloodRegion(*image, device.toPoint(), colour.rgb(), surface, within, readBackBudget_);
    if (reached.isEmpty()) return;
    painter_.save();
    painter_.setClipRegion(reached);
    QPainterPath area;
    area.addRect(QRectF(reached.boundingRect()));
    FillDevicePath(area, state_.brush);
    painter_.restore();
}

void Canvas::PatBlt(const QRectF& destination, std::uint32_t rop) {
    constexpr std::uint8_t DstCopy = 0xAA;
    const std::uint8_t code = Rop3Code(rop);
    if (code == DstCopy) return;  // leaves every pixel as it is
    if (TakesDestination(code)) readsDestination_ = true;
    QPainterPath area;
    area.addRect(destination.normalized());
    const QPainterPath device = Snapped(Mapping().map(area));
    if (!Drawable(device)) return;
    ApplyClip();
    switch (rop) {
        case RopPatCopy:
            FillDevicePath(device, state_.brush);
            break;
        case RopPatInvert:
            painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            FillDevicePath(device, state_.brush);
            break;
        case RopDstInvert:
            painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter_.fillPath(device, Qt::black);
            break;
        case RopBlackness:
            painter_.fillPath(device, Qt::black);
            break;
        case RopWhiteness:
            painter_.fillPath(device, Qt::white);
            break;
        default:
            if (const auto corners = DeviceCorners(destination))
                MixBitmap(*corners, QImage(), QRectF(), QImage(), QPoint(), code, code);
            break;
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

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

void Canvas::GradientFill(const std::vector<GradientVertex>& vertices,
                          const std::vector<std::array<std::uint32_t, 3>>& shapes,
                          GradientMode mode) {
    const QTransform mapping = Mapping();
    ApplyClip();
    // However many shapes a record holds, together they paint the target a few times at most.
    long long budget = 4LL * target_.width() * target_.height() + MaxGradientPixels / 16;
    for (const auto& shape : shapes) {
        if (budget <= 0) return;
        if (shape[0] >= vertices.size() || shape[1] >= vertices.size()) continue;
        GradientVertex first = vertices[shape[0]], second = vertices[shape[1]];
        first.point = Rounded(mapping.map(first.point));
        second.point = Rounded(mapping.map(second.point));
        if (mode != GradientMode::Triangles) {
            const QRectF box = QRectF(first.point, second.point).normalized();
            if (!Drawable(box) || box.isEmpty()) continue;
            const QRect covered = box.toAlignedRect().intersected(target_);
            budget -= static_cast<long long>(covered.width()) * covered.height() + 1;
            const bool horizontal = mode == GradientMode::Horizontal;
            // Each pixel takes the colour at its own coordinate, not at its centre.
            const QPointF start = first.point + QPointF(0.5, 0.5);
            const QPointF end = second.point + QPointF(0.5, 0.5);
            QLinearGradient gradient(
                start, horizontal ? QPointF(end.x(), start.y()) : QPointF(start.x(), end.y()));
            gradient.setColorAt(0, first.colour);
            gradient.setColorAt(1, second.colour);
            painter_.fillRect(box, gradient);
            continue;
        }
        if (shape[2] >= vertices.size()) continue;
        GradientVertex third = vertices[shape[2]];
        third.point = Rounded(mapping.map(third.point));
        const QRectF bounds = QPolygonF({first.point, second.point, third.point}).boundingRect();
        if (!Drawable(bounds)) continue;
        const QRect area = bounds.toAlignedRect().intersected(target_);
        const long long pixels = static_cast<long long>(area.width()) * area.height();
        if (area.isEmpty() || pixels > MaxGradientPixels) continue;
        budget -= pixels + 1;
        painter_.drawImage(area.topLeft(), ShadedTriangle({first, second, third}, area));
    }
}

void Canvas::FillRegion(const Region& region, const Brush& brush) {
    QPainterPath path;
    path.addRegion(DeviceRegion(region, false));
    ApplyClip();
    FillDevicePath(path, brush);
}

void Canvas::FrameRegion(const Region& region, const Brush& brush, QSizeF frame) {
    const QRegion whole = DeviceRegion(region, false);
    const QPointF size =
        Mapping().map(QPointF(frame.width(), frame.height())) - Mapping().map(QPointF(0, 0));
    const int w = std::clamp(static_cast<int>(std::lround(std::abs(size.x()))), 1, 10000);
    const int h = std::clamp(static_cast<int>(std::lround(std::abs(size.y()))), 1, 10000);
    const QRegion inner = whole & whole.translated(w, 0) & whole.translated(-w, 0) &
                          whole.translated(0, h) & whole.translated(0, -h);
    QPainterPath path;
    path.addRegion(whole - inner);
    ApplyClip();
    FillDevicePath(path, brush);
}

void Canvas::InvertRegion(const Region& region) {
    readsDestination_ = true;
    QPainterPath path;
    path.addRegion(DeviceRegion(region, false));
    if (!Drawable(path)) return;
    ApplyClip();
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.fillPath(path, Qt::black);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- clipping -------------------------------------------------------------------------

void Canvas::ApplyClip() { state_.clip.ApplyTo(painter_, target_, appliedClip_); }

void Canvas::IntersectClipRect(const QRectF& box) {
    state_.clip.Combine(MappedRect(Mapping(), box, target_), RegionMode::And, target_);
}

void Canvas::ExcludeClipRect(const QRectF& box) {
    state_.clip.Combine(MappedRect(Mapping(), box, target_), RegionMode::Diff, target_);
}

QRegion Canvas::DeviceRegion(const Region& region, bool deviceUnits) const {
    const QTransform mapping = deviceUnits ? deviceToTarget_ : Mapping();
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

// ---- paths ----------------------------------------------------------------------------

void Canvas::FillPath() { Paint(recorder_.Take(), Ink::Fill); }

void Canvas::StrokePath() { Paint(recorder_.Take(), Ink::Stroke); }

void Canvas::StrokeAndFillPath() { Paint(recorder_.Take(), Ink::FillAndStroke); }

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
