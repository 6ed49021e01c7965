// The drawing of lines, curves, shapes and regions with the pen and brush of the state.
#include "picture/metafile/Canvas.h"

#include <algorithm>
#include <cmath>

#include "picture/metafile/DeviceStyles.h"
#include "picture/metafile/PageMapping.h"
#include "picture/metafile/RasterOps.h"

namespace pixaro::metafile {

namespace {

// Scales the box to a circle before measuring, as arcTo counts its angles: degrees,
// counter-clockwise from three o'clock. In a box 200 by 100 the upper right corner lies at 45
// degrees, not at the 27 of its true direction. The box must have width and height, which ArcPath
// checks first.
double ParametricAngle(const QRectF& box, QPointF point) {
    const QPointF center = box.center();
    const double dx = (point.x() - center.x()) / (box.width() / 2);
    const double dy = (center.y() - point.y()) / (box.height() / 2);
    return std::atan2(dy, dx) * 180 / M_PI;
}

// Lets Paint choose its hard-edged one-pixel stroke, which suits line segments only.
bool Straight(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isCurveTo()) return false;
    return true;
}

QPainterPath Beziers(QPointF start, const QPolygonF& controls) {
    QPainterPath path(start);
    // Takes whole groups of three; with seven controls two curves are made and the seventh is
    // ignored.
    for (qsizetype i = 0; i + 2 < controls.size(); i += 3)
        path.cubicTo(controls[i], controls[i + 1], controls[i + 2]);
    return path;
}

}  // namespace

// Where all geometry goes: into the path being recorded, or onto the painter.
void Canvas::Emit(const QPainterPath& device, Ink ink, bool continues) {
    // While a path is recorded the ink is dropped, since FillPath, StrokePath or StrokeAndFillPath
    // chooses it later. `continues` marks geometry that starts at the current position and so
    // extends the open figure.
    if (recorder_.Recording()) {
        recorder_.Add(device, continues);
        return;
    }
    Paint(device, ink);
}

// The path is rounded to whole pixels after mapping, so recorded and directly painted geometry
// share the same grid.
void Canvas::EmitLogical(const QPainterPath& logical, Ink ink, bool continues) {
    if (logical.isEmpty()) return;
    Emit(Snapped(Mapping().map(logical)), ink, continues);
}

void Canvas::EmitBox(const QRectF& box, const QPainterPath& shape, Ink ink) {
    if (shape.isEmpty()) return;
    // An inside-frame pen keeps the outline of a closed figure within its box.
    const bool insideFrame =
        ink == Ink::FillAndStroke && (state_.pen.style & PsStyleMask) == PsInsideFrame;
    // Half of what the pen has beyond one pixel: a pen 5 wide gives a margin of 2, a pen 1 wide
    // gives none.
    const std::optional<double> insideMargin =
        insideFrame ? std::optional((DevicePen().widthF() - 1) / 2) : std::nullopt;
    // Boxes are fitted to the device as a whole instead of point by point, which would distort the
    // curves of ellipses and rounded corners. Without such a transform the shape is mapped
    // unrounded.
    const std::optional<QTransform> toDevice =
        BoxToDevice(Mapping(), box, insideMargin, boxesKeepLowerRight_);
    Emit(toDevice ? toDevice->map(shape) : Mapping().map(shape), ink);
}

// The state keeps the logical point, so a later change of mapping applies to it, while the
// recorder gets the rounded device point that its other geometry is made of.
void Canvas::MoveTo(QPointF point) {
    state_.position = point;
    recorder_.MoveTo(Rounded(Mapping().map(point)));
}

// The line is built from the old position before that is overwritten.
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

// The first point is the start and each curve takes three more, hence at least four.
void Canvas::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4) return;
    EmitLogical(Beziers(points.front(), points.mid(1)), Ink::Stroke);
}

void Canvas::PolyBezierTo(const QPolygonF& points) {
    if (points.size() < 3) return;
    const QPainterPath path = Beziers(state_.position, points);
    // The end of the last whole curve, matching what Beziers draws: with seven points it is index
    // 5, not the leftover index 6.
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

// All polygons share one path, so the fill mode works across them: under alternate filling, a
// polygon inside another leaves a hole. Separate fills would paint it over.
void Canvas::PolyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2) continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    EmitLogical(path, Ink::FillAndStroke);
}

// Each polyline starts its own subpath, so no line joins one to the next.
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
        // There must be at least as many types as points, as no check is made here.
        const std::uint8_t type = types[static_cast<std::size_t>(i)];
        switch (type & ~CloseFigure) {
            case MoveTo:
                path.moveTo(points[i]);
                break;
            case LineTo:
                path.lineTo(points[i]);
                break;
            case BezierTo:
                // An incomplete curve discards the whole list; the position in the state is also
                // left as it was.
                if (i + 2 >= points.size()) return;
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
                // Steps to the curve's last point, so a curve starting at index 3 has its closing
                // flag read from index 5 and the loop goes on at 6.
                i += 2;
                break;
            default:
                return;  // GDI draws nothing of a list with an unknown kind
        }
        // A Bézier's flag is on its last point.
        if (types[static_cast<std::size_t>(i)] & CloseFigure) path.closeSubpath();
    }
    if (points.isEmpty()) return;
    // After a closed figure this is the figure's starting point, since closing draws back to it.
    state_.position = path.currentPosition();
    EmitLogical(path, Ink::Stroke, true);
}

// The shape is made in logical units from the normalized box, but EmitBox gets the box as given
// and works out the fit to the device.
void Canvas::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    EmitBox(box, path, Ink::FillAndStroke);
}

void Canvas::RoundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    // The corner is the full size of its ellipse while Qt takes radii, so 20 by 10 becomes 10 and
    // 5. Signs are dropped, as only the size matters.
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
    // An empty box yields an empty path, which the callers drop; going on would divide by zero in
    // ParametricAngle.
    if (box.width() <= 0 || box.height() <= 0) return path;
    const double from = ParametricAngle(box, start);
    // The loop below makes the sweep positive, that is counter-clockwise: from 90 to 0 degrees the
    // difference of -90 becomes 270.
    double sweep = ParametricAngle(box, end) - from;
    while (sweep <= 0) sweep += 360;
    // Arcs run counter-clockwise on the device unless the file asked for clockwise.
    const bool flipped = Mapping().determinant() < 0;
    // Turns the sweep into its clockwise counterpart with the same ends: 270 becomes -90.
    if (state_.clockwiseArcs != flipped) sweep -= 360;
    // With equal start and end the sweep was raised to 360 and then lowered to 0; this restores
    // the full turn, clockwise.
    if (sweep == 0) sweep = -360;
    switch (kind) {
        case ArcKind::Pie:
            path.moveTo(box.center());
            path.arcTo(box, from, sweep);
            path.closeSubpath();
            break;
        case ArcKind::ArcTo:
            // Starting at the current position makes arcTo add the line that leads to the arc.
            path.moveTo(state_.position);
            path.arcTo(box, from, sweep);
            break;
        default:
            // Moves to the arc's start first, or arcTo would draw a line to it from the origin.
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
        // An arc in an empty box must not move the position, which an empty path would report as
        // (0,0).
        if (!path.isEmpty()) state_.position = path.currentPosition();
        EmitLogical(path, Ink::Stroke, true);
        return;
    }
    const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    // Closed kinds are filled as well as stroked and share the box fitting of ellipses, so an arc
    // lies on the outline of the ellipse with the same box.
    EmitBox(box, path, closed ? Ink::FillAndStroke : Ink::Stroke);
}

void Canvas::AngleArc(QPointF center, double radius, double startDegrees, double sweepDegrees) {
    // Infinite or undefined angles draw nothing and leave the position alone.
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(state_.position);
    path.arcTo(box, startDegrees, std::clamp(sweepDegrees, -3600.0, 3600.0));
    // arcTo has drawn a line from the old position to the arc's start; the new position is the
    // arc's end.
    state_.position = path.currentPosition();
    EmitLogical(path, Ink::Stroke, true);
}

void Canvas::SetPixel(QPointF point, const QColor& color) {
    const QRectF cell = Mapping().mapRect(QRectF(point, QSizeF(1, 1)));
    // A pixel covers one logical unit but at least one device pixel: at a scale of 3 it is 3 by 3,
    // at 0.25 it is still 1 by 1. It goes straight to the painter even while a path is being
    // recorded.
    const QRectF pixel(Rounded(cell.topLeft()), QSizeF(std::max(1.0, std::round(cell.width())),
                                                       std::max(1.0, std::round(cell.height()))));
    if (!Drawable(pixel)) return;
    ApplyClip();
    painter_.fillRect(pixel, color);
}

// False means that nothing is to be painted, and the painter is then left unchanged. After true,
// the caller has to put source-over back.
bool Canvas::SetCompositionForRop2() {
    if (state_.rop2 == R2Nop) return false;
    painter_.setCompositionMode(Rop2Composition(state_.rop2));
    return true;
}

// Takes a path in device pixels and fills before it strokes, so the outline lies over the edge of
// the interior.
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
        // A null brush stays null, so a hollow shape is not filled even by these two operations.
        if (fixedColour && brush.style != BsNull) brush = Brush{BsSolid, fixed, 0, {}};
        FillDevicePath(path, brush);
    }
    QPen pen = ink == Ink::Fill ? QPen(Qt::NoPen) : DevicePen();
    if (fixedColour) pen.setColor(fixed);
    if (pen.style() != Qt::NoPen && state_.pen.pattern && !fixedColour) {
        // A pen made from a hatched or pattern brush paints its stroke with that brush.
        QPainterPathStroker stroker(pen);
        // A hairline of width 0 would have no area to fill, so the stroke is at least one pixel
        // wide.
        stroker.setWidth(std::max(1.0, pen.widthF()));
        const bool odd = static_cast<long long>(std::lround(stroker.width())) % 2 == 1;
        FillDevicePath(stroker.createStroke(odd ? path.translated(0.5, 0.5) : path),
                       *state_.pen.pattern);
    } else if (pen.style() != Qt::NoPen) {
        if (pen.widthF() < 1.5 && Straight(path)) {
            // One-pixel lines on whole pixels, drawn as GDI draws them: without the last
            // pixel of each line and without grey edges.
            pen.setWidth(0);
            // Width 0 is Qt's cosmetic pen, one pixel at any scale; the flat cap is what keeps the
            // stroke from reaching past its end point.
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
    // Both settings go back to what the next drawing call expects, whichever branch changed them.
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::FillDevicePath(const QPainterPath& path, const Brush& brush) {
    // A background is handed over only in opaque mode; without one, the gaps of a hatched brush
    // leave the target showing.
    const std::optional<QColor> background =
        state_.opaqueBackground ? std::optional(state_.backgroundColor) : std::nullopt;
    FillWithBrush(painter_, path, brush, {mapping_.PatternOrigin(state_.brushOrigin), background});
}

// Worked out afresh for each use, so changes of pen or mapping need no cache to be renewed. The
// qualified name is required because this member hides the free function.
QPen Canvas::DevicePen() const { return metafile::DevicePen(state_.pen, Mapping()); }

void Canvas::GradientFill(const std::vector<GradientVertex>& vertices,
                          const std::vector<std::array<std::uint32_t, 3>>& shapes,
                          GradientMode mode) {
    const QTransform mapping = Mapping();
    ApplyClip();
    PaintGradient(painter_, mapping, target_, vertices, shapes, mode);
}

// The region is converted to device pixels first. It is painted at once, even while a path is
// being recorded, and the ROP2 mode plays no part.
void Canvas::FillRegion(const Region& region, const Brush& brush) {
    QPainterPath path;
    path.addRegion(DeviceRegion(region, false));
    ApplyClip();
    FillDevicePath(path, brush);
}

void Canvas::FrameRegion(const Region& region, const Brush& brush, QSizeF frame) {
    const QRegion whole = DeviceRegion(region, false);
    // The difference of two mapped points cancels the translation and leaves only the frame's
    // size.
    const QPointF size =
        Mapping().map(QPointF(frame.width(), frame.height())) - Mapping().map(QPointF(0, 0));
    // At least one pixel, so a thin frame does not vanish when scaled down.
    const int w = std::clamp(static_cast<int>(std::lround(std::abs(size.x()))), 1, 10000);
    const int h = std::clamp(static_cast<int>(std::lround(std::abs(size.y()))), 1, 10000);
    // Keeps the pixels whose neighbours w to the left and right and h above and below are also in
    // the region. For columns 0 to 100 and w = 2 that leaves 2 to 98, so the difference is a frame
    // two pixels wide on each side.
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
    // Inverts the target's bits, so doing it twice restores them; the black passed to fillPath has
    // no effect.
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.fillPath(path, Qt::black);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The recorded path is already in device pixels and goes straight to Paint, without a second
// mapping. Pen, brush and fill mode are those in force now, not those of the time of recording.
void Canvas::FillPath() { Paint(recorder_.Take(), Ink::Fill); }

void Canvas::StrokePath() { Paint(recorder_.Take(), Ink::Stroke); }

void Canvas::StrokeAndFillPath() { Paint(recorder_.Take(), Ink::FillAndStroke); }

}  // namespace pixaro::metafile
