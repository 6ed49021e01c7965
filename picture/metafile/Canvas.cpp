#include "picture/metafile/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>

#include "picture/metafile/DeviceStyles.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/PageMapping.h"
#include "picture/metafile/RasterOps.h"

namespace pixaro::metafile {

namespace {

// The part of a blit's destination that the part of its source on the bitmap covers: a
// source reaching past the bitmap copies only what is there, at the blit's own scale.
QRectF CopiedPart(const QRectF& destination, const QRectF& source, const QRectF& onBitmap) {
    if (source.width() <= 0 || source.height() <= 0) return destination;
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    return QRectF(destination.x() + (onBitmap.x() - source.x()) * sx,
                  destination.y() + (onBitmap.y() - source.y()) * sy, onBitmap.width() * sx,
                  onBitmap.height() * sy);
}

double ParametricAngle(const QRectF& box, QPointF point) {
    const QPointF center = box.center();
    const double dx = (point.x() - center.x()) / (box.width() / 2);
    const double dy = (center.y() - point.y()) / (box.height() / 2);
    return std::atan2(dy, dx) * 180 / M_PI;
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

}  // namespace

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
    const std::optional<double> insideMargin =
        insideFrame ? std::optional((DevicePen().widthF() - 1) / 2) : std::nullopt;
    const std::optional<QTransform> toDevice =
        BoxToDevice(Mapping(), box, insideMargin, boxesKeepLowerRight_);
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
    if (pen.style() != Qt::NoPen && state_.pen.pattern && !fixedColour) {
        // A pen made from a hatched or pattern brush paints its stroke with that brush.
        QPainterPathStroker stroker(pen);
        stroker.setWidth(std::max(1.0, pen.widthF()));
        const bool odd = static_cast<long long>(std::lround(stroker.width())) % 2 == 1;
        FillDevicePath(stroker.createStroke(odd ? path.translated(0.5, 0.5) : path),
                       *state_.pen.pattern);
    } else if (pen.style() != Qt::NoPen) {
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

void Canvas::FillDevicePath(const QPainterPath& path, const Brush& brush) {
    const std::optional<QColor> background =
        state_.opaqueBackground ? std::optional(state_.backgroundColor) : std::nullopt;
    FillWithBrush(painter_, path, brush, {mapping_.PatternOrigin(state_.brushOrigin), background});
}

QPen Canvas::DevicePen() const { return metafile::DevicePen(state_.pen, Mapping()); }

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
    const QRectF to = CopiedPart(destination, source, from);
    const std::optional<std::pair<QPointF, QPointF>> corners = DeviceCorners(Mapping(), to);
    if (!PainterMixes(rop) && corners && MixBitmap(*corners, image, from, {}, {}, code, code))
        return;
    QTransform unit;
    if (corners) {
        const auto [first, second] = *corners;
        unit =
            QTransform(second.x() - first.x(), 0, 0, second.y() - first.y(), first.x(), first.y());
    } else {
        unit = QTransform(to.width(), 0, 0, to.height(), to.x(), to.y()) * Mapping();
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
    const std::optional<std::pair<QPointF, QPointF>> corners =
        DeviceCorners(Mapping(), destination);
    if (corners && MixBitmap(*corners, image, from, mask, maskOrigin - sourceOrigin, fore, back))
        return;
    // Where the target cannot be read back, the foreground operation throughout.
    Bitmap(destination, image, source, rop4 & 0xFFFFFF);
}

// False when the target cannot be read back.
bool Canvas::MixBitmap(const std::pair<QPointF, QPointF>& corners, const QImage& source,
                       const QRectF& from, const QImage& mask, QPoint maskShift, std::uint8_t fore,
                       std::uint8_t back) {
    const BlitPattern pattern{PatternTile(state_.brush, state_.backgroundColor),
                              mapping_.PatternOrigin(state_.brushOrigin), state_.brush.color.rgb(),
                              state_.brush.style == BsNull};
    const std::optional<MixedPixels> mixed =
        blitter_.Mix(corners, source, from, mask, maskShift, fore, back, pattern);
    if (!mixed) return false;
    if (mixed->pixels.isNull()) return true;
    ApplyClip();
    painter_.drawImage(mixed->at, mixed->pixels);
    return true;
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

void Canvas::DrawBitmap(const QTransform& unit, const QImage& image, const QRectF& from,
                        std::uint32_t rop) {
    if (!Blittable(unit)) return;
    ApplyClip();
    blitter_.Draw(unit, image, from, rop, state_.stretchMode);
}

void Canvas::FloodFill(QPointF start, const QColor& colour, bool surface) {
    readsDestination_ = true;
    // Only a picture drawn into memory can be read back; elsewhere nothing is filled.
    const QImage* image = blitter_.ReadableTarget();
    if (!image) return;
    ApplyClip();
    const QRegion within =
        painter_.hasClipping() ? painter_.clipRegion() & target_ : QRegion(target_);
    const QPointF device = Rounded(Mapping().map(start));
    if (!Drawable(QRectF(device, QSizeF(1, 1)))) return;
    const QRegion reached = blitter_.Flood(*image, device.toPoint(), colour.rgb(), surface, within);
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
            if (const auto corners = DeviceCorners(Mapping(), destination))
                MixBitmap(*corners, QImage(), QRectF(), QImage(), QPoint(), code, code);
            break;
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::GradientFill(const std::vector<GradientVertex>& vertices,
                          const std::vector<std::array<std::uint32_t, 3>>& shapes,
                          GradientMode mode) {
    const QTransform mapping = Mapping();
    ApplyClip();
    PaintGradient(painter_, mapping, target_, vertices, shapes, mode);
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
