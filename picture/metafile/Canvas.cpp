#include "picture/metafile/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QLineF>

namespace pixaro::metafile {

namespace {

constexpr std::size_t MaxSavedStates = 1024;
constexpr double DefaultFontHeight = 12;
constexpr double MaxFontPixels = 20000;
constexpr double MaxPenPixels = 100000;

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

// Whether a rectangle's raster operation reads the source bitmap at all.
bool UsesSource(std::uint32_t rop) {
    const std::uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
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

Qt::BrushStyle HatchStyle(int hatch) {
    switch (hatch) {
        case 0:
            return Qt::HorPattern;
        case 1:
            return Qt::VerPattern;
        case 2:
            return Qt::FDiagPattern;
        case 3:
            return Qt::BDiagPattern;
        case 4:
            return Qt::CrossPattern;
        default:
            return Qt::DiagCrossPattern;
    }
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

// Ratio of a font's ascent plus descent to its em size.
double MeasureCellToEm(const QString& family) {
    QFont font(family);
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? cell / 100 : 1;
}

double ParametricAngle(const QRectF& box, QPointF point) {
    const QPointF center = box.center();
    const double dx = (point.x() - center.x()) / (box.width() / 2);
    const double dy = (center.y() - point.y()) / (box.height() / 2);
    return std::atan2(dy, dx) * 180 / M_PI;
}

// Coordinates the raster engine can work with: finite and within a hundred million pixels.
bool Drawable(const QRectF& bounds) {
    constexpr double limit = 1e8;
    return std::isfinite(bounds.left()) && std::isfinite(bounds.right()) &&
           std::isfinite(bounds.top()) && std::isfinite(bounds.bottom()) &&
           std::abs(bounds.left()) < limit && std::abs(bounds.right()) < limit &&
           std::abs(bounds.top()) < limit && std::abs(bounds.bottom()) < limit;
}

bool Drawable(const QPainterPath& path) { return Drawable(path.controlPointRect()); }

}  // namespace

Canvas::Canvas(QPainter& painter, const QRect& target, const Header& header)
    : painter_(painter), target_(target), header_(header) {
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
    ++clipVersion_;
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

void Canvas::SetMapMode(int mode) {
    if (mode >= MmText && mode <= MmAnisotropic) state_.mapMode = mode;
}

void Canvas::SetWindowExt(QPointF extent) {
    if (extent.x() != 0 && extent.y() != 0) state_.windowExt = extent;
}

void Canvas::SetViewportExt(QPointF extent) {
    if (extent.x() != 0 && extent.y() != 0) state_.viewportExt = extent;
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

QTransform Canvas::PageTransform() const {
    if (header_.format == Format::PlaceableWmf) {
        // The window maps onto the target rectangle; the file's viewport describes the
        // device it was recorded on and is not ours.
        const double sx = target_.width() / state_.windowExt.x();
        const double sy = target_.height() / state_.windowExt.y();
        return QTransform(sx, 0, 0, sy, target_.left() - state_.windowOrg.x() * sx,
                          target_.top() - state_.windowOrg.y() * sy);
    }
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

QTransform Canvas::Mapping() const { return state_.world * PageTransform(); }

double Canvas::LinearScale(const QTransform& mapping) const {
    return std::sqrt(std::abs(mapping.determinant()));
}

// ---- drawing --------------------------------------------------------------------------

void Canvas::MoveTo(QPointF point) {
    state_.position = point;
    if (recording_) path_.moveTo(Mapping().map(point));
}

void Canvas::LineTo(QPointF point) {
    QPainterPath line(state_.position);
    line.lineTo(point);
    state_.position = point;
    if (recording_) {
        path_.connectPath(Mapping().map(line));
        return;
    }
    Shape(line, false, true);
}

void Canvas::Polyline(const QPolygonF& points) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    Shape(path, false, true);
}

void Canvas::PolylineTo(const QPolygonF& points) {
    if (points.isEmpty()) return;
    QPainterPath path(state_.position);
    for (const QPointF& point : points) path.lineTo(point);
    state_.position = points.back();
    if (recording_) {
        path_.connectPath(Mapping().map(path));
        return;
    }
    Shape(path, false, true);
}

namespace {

QPainterPath Beziers(QPointF start, const QPolygonF& controls) {
    QPainterPath path(start);
    for (qsizetype i = 0; i + 2 < controls.size(); i += 3)
        path.cubicTo(controls[i], controls[i + 1], controls[i + 2]);
    return path;
}

}  // namespace

void Canvas::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4) return;
    Shape(Beziers(points.front(), points.mid(1)), false, true);
}

void Canvas::PolyBezierTo(const QPolygonF& points) {
    if (points.size() < 3) return;
    const QPainterPath path = Beziers(state_.position, points);
    state_.position = points[(points.size() / 3) * 3 - 1];
    if (recording_) {
        path_.connectPath(Mapping().map(path));
        return;
    }
    Shape(path, false, true);
}

void Canvas::Polygon(const QPolygonF& points) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Shape(path, true, true);
}

void Canvas::PolyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2) continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    Shape(path, true, true);
}

void Canvas::PolyPolyline(const std::vector<QPolygonF>& polylines) {
    QPainterPath path;
    for (const QPolygonF& polyline : polylines)
        if (polyline.size() >= 2) path.addPolygon(polyline);
    Shape(path, false, true);
}

void Canvas::Rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    Shape(path, true, true);
}

void Canvas::RoundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    Shape(path, true, true);
}

void Canvas::Ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    Shape(path, true, true);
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
        if (recording_) {
            path_.connectPath(Mapping().map(path));
            return;
        }
    }
    const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    Shape(path, closed, true);
}

void Canvas::AngleArc(QPointF center, double radius, double startDegrees, double sweepDegrees) {
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(state_.position);
    path.arcTo(box, startDegrees, std::clamp(sweepDegrees, -3600.0, 3600.0));
    state_.position = path.currentPosition();
    if (recording_) {
        path_.connectPath(Mapping().map(path));
        return;
    }
    Shape(path, false, true);
}

void Canvas::SetPixel(QPointF point, const QColor& color) {
    const QRectF cell = Mapping().mapRect(QRectF(point, QSizeF(1, 1)));
    const QRectF pixel(cell.topLeft(),
                       QSizeF(std::max(1.0, cell.width()), std::max(1.0, cell.height())));
    if (!Drawable(pixel)) return;
    ApplyClip();
    painter_.fillRect(pixel, color);
}

void Canvas::Shape(const QPainterPath& logical, bool fill, bool stroke) {
    if (logical.isEmpty()) return;
    const QPainterPath device = Mapping().map(logical);
    if (recording_) {
        path_.addPath(device);
        return;
    }
    PaintDevicePath(device, fill, stroke);
}

bool Canvas::SetCompositionForRop2() {
    switch (state_.rop2) {
        case R2Nop:
            return false;
        case R2XorPen:
            painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        case R2Not:
            painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
            break;
        case R2MaskPen:
            painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case R2MergePen:
            painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
        case R2NotCopyPen:
            painter_.setCompositionMode(QPainter::RasterOp_NotSource);
            break;
        default:
            painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
    }
    return true;
}

void Canvas::PaintDevicePath(const QPainterPath& given, bool fill, bool stroke) {
    if (!Drawable(given)) return;
    ApplyClip();
    if (!SetCompositionForRop2()) return;
    QPainterPath path = given;
    path.setFillRule(state_.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    // R2_BLACK and R2_WHITE paint in their own colour whatever pen and brush say.
    const bool fixedColour = state_.rop2 == R2Black || state_.rop2 == R2White;
    const QColor fixed = state_.rop2 == R2White ? Qt::white : Qt::black;
    if (fill) {
        Brush brush = state_.brush;
        if (fixedColour && brush.style != BsNull) brush = Brush{BsSolid, fixed, 0, {}};
        FillDevicePath(path, brush);
    }
    if (stroke) {
        QPen pen = DevicePen();
        if (fixedColour) pen.setColor(fixed);
        if (pen.style() != Qt::NoPen) {
            // GDI centres a line of odd width on the pixel its coordinate names; QPainter
            // puts that coordinate on the pixel's edge.
            const bool odd = static_cast<long long>(std::lround(pen.widthF())) % 2 == 1;
            painter_.strokePath(odd ? path.translated(0.5, 0.5) : path, pen);
        }
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::FillDevicePath(const QPainterPath& path, const Brush& brush) {
    if (!Drawable(path)) return;
    switch (brush.style) {
        case BsNull:
            return;
        case BsHatched:
            // The gaps of a hatch show the background colour when the mode is OPAQUE.
            if (state_.opaqueBackground) painter_.fillPath(path, state_.backgroundColor);
            painter_.fillPath(path, QBrush(brush.color, HatchStyle(brush.hatch)));
            return;
        case BsPattern:
        case BsDibPattern:
        case BsDibPatternPt:
            if (!brush.pattern.isNull()) {
                painter_.fillPath(path, QBrush(brush.pattern));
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
        painter_.fillPath(mapping.map(area), state_.backgroundColor);
    }
    if (text.isEmpty()) return;
    painter_.save();
    if ((options & EtoClipped) && box) {
        QPainterPath area;
        area.addRect(box->normalized());
        painter_.setClipPath(mapping.map(area), Qt::IntersectClip);
    }
    const QPointF reference = (state_.textAlign & TaUpdateCp) ? state_.position : origin;
    DrawTextRun(text, advances, reference);
    painter_.restore();
}

double Canvas::CellToEm(const QString& family) {
    const auto known = cellToEm_.find(family);
    if (known != cellToEm_.end()) return known->second;
    return cellToEm_[family] = MeasureCellToEm(family);
}

void Canvas::DrawTextRun(const QString& text, const std::vector<double>& advances,
                         QPointF reference) {
    const LogicalFont& logical = state_.font;
    const QTransform mapping = Mapping();
    const double xAxis = QLineF(mapping.map(QPointF(0, 0)), mapping.map(QPointF(1, 0))).length();
    const double yAxis = QLineF(mapping.map(QPointF(0, 0)), mapping.map(QPointF(0, 1))).length();
    const QString family = MappedFamily(logical);
    const double height = logical.height == 0 ? DefaultFontHeight : std::abs(logical.height);
    // A positive height is the cell height, a negative one the em size.
    const double em = logical.height > 0 ? height / CellToEm(family) : height;
    const double emPixels = em * yAxis;
    if (!std::isfinite(emPixels) || emPixels < 0.5 || emPixels > MaxFontPixels) return;

    const int pixelSize = std::max(1, static_cast<int>(std::lround(emPixels)));
    const double fine = emPixels / pixelSize;
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp(logical.weight ? logical.weight : 400, 100, 900)));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);

    double stretch = 1;
    if (logical.width > 0 && metrics.averageCharWidth() > 0) {
        stretch = std::clamp(std::abs(logical.width) * xAxis / (metrics.averageCharWidth() * fine),
                             0.05, 20.0);
    }
    // Glyph units per logical unit along the baseline.
    const double perLogical = xAxis / (fine * stretch);
    const bool placed = advances.size() >= static_cast<std::size_t>(text.size());
    std::vector<double> positions;
    double total = 0;
    if (placed) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            positions.push_back(total);
            total += advances[static_cast<std::size_t>(i)] * perLogical;
        }
    } else {
        total = metrics.horizontalAdvance(text);
    }

    double x = 0;
    if ((state_.textAlign & TaCenter) == TaCenter)
        x = -total / 2;
    else if (state_.textAlign & TaRight)
        x = -total;
    double y = 0;
    if ((state_.textAlign & TaBaseline) == TaBaseline)
        y = 0;
    else if (state_.textAlign & TaBottom)
        y = -metrics.descent();
    else
        y = metrics.ascent();

    const QPointF anchor = mapping.map(reference);
    if (!Drawable(QRectF(anchor, QSizeF(0, 0)))) return;
    QTransform local;
    local.translate(anchor.x(), anchor.y());
    // The escapement turns counter-clockwise in logical space; a mapping that flips one
    // axis turns it the other way on the device.
    const double turn = logical.escapement / 10;
    local.rotate(mapping.determinant() < 0 ? turn : -turn);
    local.scale(fine * stretch, fine);
    if (state_.textAlign & TaUpdateCp) state_.position.rx() += total / perLogical;

    // Text that cannot reach the target is not laid out at all.
    double lowest = std::min(0.0, total), highest = std::max(0.0, total);
    for (double position : positions) {
        lowest = std::min(lowest, position);
        highest = std::max(highest, position);
    }
    const QRectF extent(x + lowest, y - metrics.ascent(), highest - lowest + metrics.maxWidth(),
                        metrics.ascent() + metrics.descent());
    const QRectF device = local.mapRect(extent);
    if (!Drawable(device) || !device.intersects(QRectF(target_))) return;
    painter_.setWorldTransform(local * painter_.worldTransform());
    if (state_.opaqueBackground) {
        painter_.fillRect(
            QRectF(x, y - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
            state_.backgroundColor);
    }
    painter_.setFont(font);
    painter_.setPen(state_.textColor);
    if (placed) {
        for (qsizetype i = 0; i < text.size(); ++i)
            painter_.drawText(QPointF(x + positions[static_cast<std::size_t>(i)], y),
                              QString(text[i]));
    } else {
        painter_.drawText(QPointF(x, y), text);
    }
}

// ---- bitmaps --------------------------------------------------------------------------

void Canvas::Bitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                    std::uint32_t rop) {
    if (!UsesSource(rop)) {
        PatBlt(destination, rop);
        return;
    }
    const QRectF from = source.normalized().intersected(QRectF(image.rect()));
    if (image.isNull() || from.isEmpty() || destination.width() == 0 || destination.height() == 0)
        return;
    const QTransform unit = QTransform(destination.width(), 0, 0, destination.height(),
                                       destination.x(), destination.y()) *
                            Mapping();
    if (!Finite(unit) || !Drawable(unit.mapRect(QRectF(0, 0, 1, 1)))) return;
    ApplyClip();
    painter_.save();
    painter_.setWorldTransform(unit * painter_.worldTransform());
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, state_.stretchMode == StretchHalftone);
    painter_.setCompositionMode(SourceComposition(rop));
    painter_.drawImage(QRectF(0, 0, 1, 1), image, from);
    painter_.restore();
}

void Canvas::PatBlt(const QRectF& destination, std::uint32_t rop) {
    QPainterPath area;
    area.addRect(destination.normalized());
    const QPainterPath device = Mapping().map(area);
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
            break;
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::FillRegion(const Region& region, const Brush& brush, bool deviceUnits) {
    QPainterPath path;
    path.addRegion(DeviceRegion(region, deviceUnits));
    ApplyClip();
    FillDevicePath(path, brush);
}

// ---- clipping -------------------------------------------------------------------------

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

// The toolkit's polygon regions give up on polygons taller than 100,000 rows and leak their
// edge tables when they do. A clip never reaches beyond the target's rows, so the polygon is
// cut to them first, in bands well below that height.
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

}  // namespace

void Canvas::ApplyClip() {
    if (appliedClipVersion_ == clipVersion_) return;
    appliedClipVersion_ = clipVersion_;
    if (state_.clip)
        painter_.setClipRegion(*state_.clip & QRegion(target_));
    else
        painter_.setClipRect(target_);
}

void Canvas::CombineClip(const QRegion& region, RegionMode mode) {
    const QRegion current = state_.clip.value_or(QRegion(target_));
    switch (mode) {
        case RegionMode::And:
            state_.clip = current & region;
            break;
        case RegionMode::Or:
            state_.clip = current | region;
            break;
        case RegionMode::Xor:
            state_.clip = current ^ region;
            break;
        case RegionMode::Diff:
            state_.clip = current - region;
            break;
        case RegionMode::Copy:
            state_.clip = region;
            break;
    }
    ++clipVersion_;
}

void Canvas::IntersectClipRect(const QRectF& box) {
    CombineClip(MappedRect(Mapping(), box, target_), RegionMode::And);
}

void Canvas::ExcludeClipRect(const QRectF& box) {
    CombineClip(MappedRect(Mapping(), box, target_), RegionMode::Diff);
}

QRegion Canvas::DeviceRegion(const Region& region, bool deviceUnits) const {
    const QTransform mapping = deviceUnits ? deviceToTarget_ : Mapping();
    QRegion result;
    for (const QRectF& rect : region.rects) result |= MappedRect(mapping, rect, target_);
    return result;
}

void Canvas::SelectClipRegion(const Region& region, RegionMode mode, bool deviceUnits) {
    if (mode == RegionMode::Copy && region.rects.empty()) {
        state_.clip.reset();
        ++clipVersion_;
        return;
    }
    CombineClip(DeviceRegion(region, deviceUnits), mode);
}

void Canvas::OffsetClip(QPointF offset) {
    if (!state_.clip) return;
    const QTransform mapping = Mapping();
    const QPointF shift = mapping.map(offset) - mapping.map(QPointF(0, 0));
    if (!Drawable(QRectF(shift, QSizeF(0, 0)))) return;
    state_.clip->translate(static_cast<int>(std::lround(shift.x())),
                           static_cast<int>(std::lround(shift.y())));
    ++clipVersion_;
}

// ---- paths ----------------------------------------------------------------------------

void Canvas::BeginPath() {
    path_ = QPainterPath();
    recording_ = true;
}

void Canvas::AbortPath() {
    path_ = QPainterPath();
    recording_ = false;
}

void Canvas::CloseFigure() {
    if (recording_) path_.closeSubpath();
}

void Canvas::FillPath() {
    PaintDevicePath(path_, true, false);
    AbortPath();
}

void Canvas::StrokePath() {
    PaintDevicePath(path_, false, true);
    AbortPath();
}

void Canvas::StrokeAndFillPath() {
    PaintDevicePath(path_, true, true);
    AbortPath();
}

void Canvas::SelectClipPath(RegionMode mode) {
    if (!Drawable(path_)) {
        AbortPath();
        return;
    }
    QRegion region;
    for (const QPolygonF& polygon : path_.toFillPolygons())
        region ^=
            PolygonRegion(polygon, state_.windingFill ? Qt::WindingFill : Qt::OddEvenFill, target_);
    CombineClip(region, mode);
    AbortPath();
}

}  // namespace pixaro::metafile
