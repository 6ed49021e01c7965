#include "picture/metafile/EmfPlusPlayer.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QLinearGradient>

#include "picture/metafile/Dib.h"
#include "picture/metafile/RecordTypes.h"
#include "picture/metafile/Records.h"
#include "picture/metafile/TextLayout.h"

namespace pixaro::metafile {

namespace {

constexpr std::uint16_t ColourFlag = 0x8000;      // a brush given as its ARGB colour
constexpr std::uint16_t CompressedFlag = 0x4000;  // 16-bit integer coordinates
constexpr std::uint16_t ClosedFlag = 0x2000;      // DrawLines: closes the figure
constexpr std::uint16_t AppendFlag = 0x2000;      // transform applied after the world's
constexpr std::uint16_t RelativeFlag = 0x0800;    // points relative to the previous one
constexpr std::uint32_t PathRleTypes = 0x1000;
constexpr std::size_t MaxObjects = 64;

bool IsGdiDrawingRecord(std::uint32_t type) {
    using namespace emf;
    switch (type) {
        case EmrPolyBezier:
        case EmrPolygon:
        case EmrPolyline:
        case EmrPolyBezierTo:
        case EmrPolylineTo:
        case EmrPolyPolyline:
        case EmrPolyPolygon:
        case EmrSetPixelV:
        case EmrAngleArc:
        case EmrEllipse:
        case EmrRectangle:
        case EmrRoundRect:
        case EmrArc:
        case EmrChord:
        case EmrPie:
        case EmrExtFloodFill:
        case EmrLineTo:
        case EmrArcTo:
        case EmrPolyDraw:
        case EmrFillPath:
        case EmrStrokeAndFillPath:
        case EmrStrokePath:
        case EmrFillRgn:
        case EmrFrameRgn:
        case EmrInvertRgn:
        case EmrPaintRgn:
        case EmrBitBlt:
        case EmrStretchBlt:
        case EmrMaskBlt:
        case EmrPlgBlt:
        case EmrSetDiBitsToDevice:
        case EmrStretchDiBits:
        case EmrExtTextOutA:
        case EmrExtTextOutW:
        case EmrPolyBezier16:
        case EmrPolygon16:
        case EmrPolyline16:
        case EmrPolyBezierTo16:
        case EmrPolylineTo16:
        case EmrPolyPolyline16:
        case EmrPolyPolygon16:
        case EmrPolyDraw16:
        case EmrPolyTextOutA:
        case EmrPolyTextOutW:
        case EmrSmallTextOut:
        case EmrAlphaBlend:
        case EmrTransparentBlt:
        case EmrGradientFill:
            return true;
        default:
            return false;
    }
}

Qt::PenCapStyle CapStyle(std::uint32_t cap) {
    constexpr std::uint32_t Square = 1, Round = 2;
    return cap == Round ? Qt::RoundCap : cap == Square ? Qt::SquareCap : Qt::FlatCap;
}

QColor Argb(std::uint32_t value) { return QColor::fromRgba(value); }

QRectF RectF(const ByteView& r, std::size_t at, bool compressed) {
    if (compressed) return QRectF(r.I16(at), r.I16(at + 2), r.I16(at + 4), r.I16(at + 6));
    return QRectF(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12));
}

// A 7-bit or 15-bit signed integer of a relative point; `at` moves past it.
int RelativeCoordinate(const ByteView& r, std::size_t& at) {
    const std::uint8_t first = r.U8(at++);
    if (!(first & 0x80)) return (first & 0x40) ? first - 0x80 : first;
    const int value = (first & 0x7F) << 8 | r.U8(at++);
    return (value & 0x4000) ? value - 0x8000 : value;
}

// `count` points from `at`: floats, 16-bit integers or relative offsets; `at` moves past them.
QPolygonF ReadPoints(const ByteView& r, std::size_t& at, std::size_t count, bool compressed,
                     bool relative) {
    if (count > r.Size()) throw OutOfBounds{};
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    QPointF last;
    for (std::size_t i = 0; i < count; ++i) {
        if (relative) {
            const int dx = RelativeCoordinate(r, at);
            const int dy = RelativeCoordinate(r, at);
            last += QPointF(dx, dy);
            points.append(last);
        } else if (compressed) {
            points.append(QPointF(r.I16(at), r.I16(at + 2)));
            at += 4;
        } else {
            points.append(QPointF(r.F32(at), r.F32(at + 4)));
            at += 8;
        }
    }
    return points;
}

QPolygonF PointsOf(std::uint16_t flags, const ByteView& r, std::size_t countAt) {
    std::size_t at = countAt + 4;
    return ReadPoints(r, at, r.U32(countAt), flags & CompressedFlag, flags & RelativeFlag);
}

bool Finite(const QPainterPath& path) {
    const QRectF box = path.controlPointRect();
    return std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) &&
           std::isfinite(box.height());
}

QPainterPath EllipsePath(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

// GDI+ measures angles clockwise in its y-down space; Qt counter-clockwise.
QPainterPath ArcPath(const QRectF& box, double start, double sweep, bool pie) {
    QPainterPath path;
    if (pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, -start);
    path.arcTo(box, -start, -sweep);
    if (pie) path.closeSubpath();
    return path;
}

}  // namespace

bool HasGdiDrawing(const ByteView& file, const Header& header) {
    std::size_t at = header.firstRecord;
    while (file.Has(at, 8)) {
        const std::uint32_t type = file.U32(at);
        const std::size_t size = file.U32(at + 4);
        if (size < 8 || type == emf::EmrEof) break;
        if (IsGdiDrawingRecord(type)) return true;
        at += size;
    }
    return false;
}

bool IsEmfPlusComment(const ByteView& record) {
    return record.Has(12, 4) && record.U32(12) == emfplus::Signature;
}

EmfPlusPlayer::EmfPlusPlayer(Canvas& canvas)
    : painter_(canvas.Painter()),
      deviceToTarget_(canvas.DeviceToTarget()),
      target_(canvas.Target()) {}

void EmfPlusPlayer::PlayComment(const ByteView& record) {
    if (ended_ || !record.Has(8, 8)) return;
    const std::size_t dataSize = std::min<std::size_t>(record.U32(8), record.Size() - 12);
    if (dataSize < 4) return;
    const ByteView data = record.Sub(16, dataSize - 4);
    std::size_t at = 0;
    Begin();
    while (!ended_ && data.Has(at, 12)) {
        const std::uint16_t type = data.U16(at);
        const std::uint16_t flags = data.U16(at + 2);
        const std::size_t size = data.U32(at + 4);
        const std::size_t length = data.U32(at + 8);
        // A record that breaks its own framing ends the EMF+ drawing.
        if (size < 12 || !data.Has(at, size) || length > size - 12 || type == emfplus::EndOfFile) {
            ended_ = true;
            break;
        }
        try {
            Play(type, flags, data.Sub(at + 12, length));
        } catch (const OutOfBounds&) {
            // A record shorter than its contents is skipped.
        }
        at += size;
    }
    End();
}

void EmfPlusPlayer::Begin() {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EmfPlusPlayer::End() { painter_.restore(); }

void EmfPlusPlayer::BeginShape(const QTransform& inner) {
    painter_.save();
    const QTransform outer = painter_.transform();
    painter_.setClipRect(QRectF(target_), Qt::IntersectClip);
    if (clip_) painter_.setClipPath(*clip_, Qt::IntersectClip);
    painter_.setTransform(inner * world_ * page_ * deviceToTarget_ * outer);
}

void EmfPlusPlayer::Play(std::uint16_t type, std::uint16_t flags, const ByteView& r) {
    const std::uint32_t id = flags & 0xFF;
    const bool compressed = flags & CompressedFlag;
    switch (type) {
        case emfplus::Header:
            dpiX_ = r.U32(8) > 0 ? r.U32(8) : dpiX_;
            dpiY_ = r.U32(12) > 0 ? r.U32(12) : dpiY_;
            break;
        case emfplus::Object:
            ReadObject(flags, r);
            break;
        case emfplus::FillRects: {
            const QBrush brush = BrushOf(flags, r.U32(0));
            const std::size_t count = r.U32(4), size = compressed ? 8 : 16;
            if (count > r.Size() / size) throw OutOfBounds{};
            QPainterPath path;
            for (std::size_t i = 0; i < count; ++i)
                path.addRect(RectF(r, 8 + i * size, compressed));
            Fill(path, brush);
            break;
        }
        case emfplus::DrawRects: {
            const std::size_t count = r.U32(0), size = compressed ? 8 : 16;
            if (count > r.Size() / size) throw OutOfBounds{};
            QPainterPath path;
            for (std::size_t i = 0; i < count; ++i)
                path.addRect(RectF(r, 4 + i * size, compressed));
            Stroke(path, PenAt(id));
            break;
        }
        case emfplus::FillPolygon: {
            QPainterPath path;
            path.addPolygon(PointsOf(flags, r, 4));
            path.closeSubpath();
            Fill(path, BrushOf(flags, r.U32(0)));
            break;
        }
        case emfplus::DrawLines: {
            QPainterPath path;
            path.addPolygon(PointsOf(flags, r, 0));
            if (flags & ClosedFlag) path.closeSubpath();
            Stroke(path, PenAt(id));
            break;
        }
        case emfplus::FillEllipse:
            Fill(EllipsePath(RectF(r, 4, compressed)), BrushOf(flags, r.U32(0)));
            break;
        case emfplus::DrawEllipse:
            Stroke(EllipsePath(RectF(r, 0, compressed)), PenAt(id));
            break;
        case emfplus::FillPie:
            Fill(ArcPath(RectF(r, 12, compressed), r.F32(4), r.F32(8), true),
                 BrushOf(flags, r.U32(0)));
            break;
        case emfplus::DrawPie:
        case emfplus::DrawArc:
            Stroke(ArcPath(RectF(r, 8, compressed), r.F32(0), r.F32(4), type == emfplus::DrawPie),
                   PenAt(id));
            break;
        case emfplus::FillPath:
            Fill(ObjectAt<QPainterPath>(id), BrushOf(flags, r.U32(0)));
            break;
        case emfplus::DrawPath:
            Stroke(ObjectAt<QPainterPath>(id), PenAt(r.U32(0)));
            break;
        case emfplus::DrawString:
            DrawString(flags, r);
            break;
        case emfplus::DrawImage: {
            const QRectF box = RectF(r, 24, compressed);
            DrawImage(id, RectF(r, 8, false),
                      QPolygonF({box.topLeft(), box.topRight(), box.bottomLeft()}));
            break;
        }
        case emfplus::DrawImagePoints:
            DrawImage(id, RectF(r, 8, false), PointsOf(flags, r, 24));
            break;
        case emfplus::Save:
            Save(r.U32(0));
            break;
        case emfplus::Restore:
            Restore(r.U32(0));
            break;
        case emfplus::SetWorldTransform:
            world_ = XFormAt(r, 0);
            break;
        case emfplus::ResetWorldTransform:
            world_.reset();
            break;
        case emfplus::MultiplyWorldTransform:
            MultiplyWorld(XFormAt(r, 0), flags);
            break;
        case emfplus::TranslateWorldTransform:
            MultiplyWorld(QTransform::fromTranslate(r.F32(0), r.F32(4)), flags);
            break;
        case emfplus::ScaleWorldTransform:
            MultiplyWorld(QTransform::fromScale(r.F32(0), r.F32(4)), flags);
            break;
        case emfplus::RotateWorldTransform:
            MultiplyWorld(QTransform().rotate(r.F32(0)), flags);
            break;
        case emfplus::SetPageTransform:
            SetPageTransform(id, r.F32(0));
            break;
        case emfplus::ResetClip:
            clip_.reset();
            break;
        case emfplus::SetClipRect: {
            QPainterPath area;
            area.addRect(RectF(r, 0, false));
            Clip(area, flags);
            break;
        }
        case emfplus::SetClipPath:
            Clip(ObjectAt<QPainterPath>(id), flags);
            break;
        default:
            break;
    }
}

void EmfPlusPlayer::ReadObject(std::uint16_t flags, const ByteView& r) {
    // Objects too large for one record come in parts; those are not drawn.
    if (flags & 0x8000) return;
    const std::uint32_t id = flags & 0xFF;
    if (id >= MaxObjects) return;
    switch ((flags >> 8) & 0x7F) {
        case emfplus::BrushObject:
            objects_[id] = ReadBrush(r);
            break;
        case emfplus::PenObject:
            objects_[id] = ReadPen(r);
            break;
        case emfplus::PathObject:
            objects_[id] = ReadPath(r);
            break;
        case emfplus::FontObject:
            objects_[id] = ReadFont(r);
            break;
        case emfplus::ImageObject:
            objects_[id] = ReadImage(r);
            break;
        default:
            objects_[id] = std::monostate{};
            break;
    }
}

QBrush EmfPlusPlayer::ReadBrush(const ByteView& r) const {
    constexpr std::uint32_t Solid = 0, Hatch = 1, LinearGradient = 4;
    switch (r.U32(4)) {
        case Solid:
            return QBrush(Argb(r.U32(8)));
        case Hatch:  // foreground over background; drawn as the foreground
            return QBrush(Argb(r.U32(12)));
        case LinearGradient: {
            const std::uint32_t brushFlags = r.U32(8);
            const QRectF box = RectF(r, 16, false);
            QLinearGradient gradient(box.topLeft(), QPointF(box.right(), box.top()));
            gradient.setColorAt(0, Argb(r.U32(32)));
            gradient.setColorAt(1, Argb(r.U32(36)));
            const int wrap = r.I32(12);
            gradient.setSpread(wrap == 0   ? QGradient::RepeatSpread
                               : wrap == 4 ? QGradient::PadSpread
                                           : QGradient::ReflectSpread);
            QBrush brush(gradient);
            if (brushFlags & 0x2) brush.setTransform(XFormAt(r, 48));
            return brush;
        }
        default:
            return QBrush(Qt::NoBrush);
    }
}

QPen EmfPlusPlayer::ReadPen(const ByteView& r) const {
    const std::uint32_t penFlags = r.U32(8);
    // Widths in world units scale with the world; others are fixed under the page transform.
    const std::uint32_t unit = r.U32(12);
    const double width = unit == 0 ? r.F32(16) : r.F32(16) * UnitToDevice(unit) / page_.m11();
    std::size_t at = 20;
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (penFlags & 0x001) at += 24;
    if (penFlags & 0x002) {
        pen.setCapStyle(CapStyle(r.U32(at)));
        at += 4;
    }
    if (penFlags & 0x004) at += 4;
    if (penFlags & 0x008) {
        const std::uint32_t join = r.U32(at);
        pen.setJoinStyle(join == 2 ? Qt::RoundJoin : join == 1 ? Qt::BevelJoin : Qt::MiterJoin);
        at += 4;
    }
    if (penFlags & 0x010) {
        pen.setMiterLimit(r.F32(at));
        at += 4;
    }
    if (penFlags & 0x020) {
        static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine};
        const std::uint32_t style = r.U32(at);
        if (style < 5) pen.setStyle(styles[style]);
        at += 4;
    }
    if (penFlags & 0x040) at += 4;
    if (penFlags & 0x080) at += 4;
    if (penFlags & 0x100) {
        const std::size_t count = r.U32(at);
        if (count > r.Size() / 4) throw OutOfBounds{};
        at += 4 + 4 * count;
    }
    if (penFlags & 0x200) at += 4;
    if (penFlags & 0x400) {
        const std::size_t count = r.U32(at);
        if (count > r.Size() / 4) throw OutOfBounds{};
        at += 4 + 4 * count;
    }
    for (std::uint32_t cap : {0x800u, 0x1000u}) {
        if (!(penFlags & cap)) continue;
        const std::size_t size = r.U32(at);
        if (size > r.Size()) throw OutOfBounds{};
        at += 4 + size;
    }
    pen.setBrush(ReadBrush(r.From(at)));
    // A pen of width 0 is one device pixel wide.
    if (width > 0 && std::isfinite(width)) {
        pen.setWidthF(width);
    } else {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    }
    return pen;
}

QPainterPath EmfPlusPlayer::ReadPath(const ByteView& r) {
    const std::size_t count = r.U32(4);
    const std::uint32_t pathFlags = r.U32(8);
    std::size_t at = 12;
    const QPolygonF points =
        ReadPoints(r, at, count, pathFlags & CompressedFlag, pathFlags & RelativeFlag);
    std::vector<std::uint8_t> types;
    types.reserve(count);
    while (types.size() < count) {
        if (pathFlags & PathRleTypes) {
            const std::uint8_t run = r.U8(at) & 0x3F;
            const std::uint8_t type = r.U8(at + 1);
            at += 2;
            for (std::uint8_t i = 0; i < run && types.size() < count; ++i) types.push_back(type);
            if (run == 0) throw OutOfBounds{};
        } else {
            types.push_back(r.U8(at++));
        }
    }
    constexpr std::uint8_t Start = 0, Bezier = 3, CloseSubpath = 0x80;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t kind = types[i] & 0x07;
        if (kind == Start || i == 0) {
            path.moveTo(points[static_cast<qsizetype>(i)]);
        } else if (kind == Bezier && i + 2 < count) {
            path.cubicTo(points[static_cast<qsizetype>(i)], points[static_cast<qsizetype>(i + 1)],
                         points[static_cast<qsizetype>(i + 2)]);
            i += 2;
        } else {
            path.lineTo(points[static_cast<qsizetype>(i)]);
        }
        if (types[i] & CloseSubpath) path.closeSubpath();
    }
    return path;
}

EmfPlusPlayer::Font EmfPlusPlayer::ReadFont(const ByteView& r) {
    Font font;
    font.emSize = r.F32(4);
    font.unit = r.U32(8);
    font.style = r.U32(12);
    const std::size_t length = r.U32(20);
    if (length > r.Size() / 2) throw OutOfBounds{};
    for (std::size_t i = 0; i < length; ++i) font.family.append(QChar(r.U16(24 + 2 * i)));
    return font;
}

QImage EmfPlusPlayer::ReadImage(const ByteView& r) {
    constexpr std::uint32_t Bitmap = 1, Compressed = 1;
    constexpr std::uint32_t Rgb24 = 0x21808, Rgb32 = 0x22009, Argb32 = 0x26200A,
                            PremultipliedArgb32 = 0xE200B;
    if (r.U32(4) != Bitmap) return {};
    const ByteView pixels = r.From(28);
    if (r.U32(24) == Compressed)
        return QImage::fromData(pixels.Data(), static_cast<int>(pixels.Size()));
    const std::size_t width = r.U32(8), height = r.U32(12);
    const std::size_t stride = r.U32(16);
    const std::uint32_t format = r.U32(20);
    const std::size_t bytesPerPixel = format == Rgb24 ? 3 : 4;
    if (format != Rgb24 && format != Rgb32 && format != Argb32 && format != PremultipliedArgb32)
        return {};
    if (width == 0 || height == 0 || width > static_cast<std::size_t>(MaxBitmapPixels) / height ||
        stride < width * bytesPerPixel || stride > pixels.Size() / height)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 format == PremultipliedArgb32 ? QImage::Format_ARGB32_Premultiplied
                                               : QImage::Format_ARGB32);
    if (image.isNull()) return {};
    // Pixels are stored blue, green, red (, alpha) in bytes, whatever the machine's order.
    for (std::size_t y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        const std::uint8_t* row = pixels.Data() + y * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + x * bytesPerPixel;
            const int alpha = format == Argb32 || format == PremultipliedArgb32 ? pixel[3] : 255;
            line[x] = qRgba(pixel[2], pixel[1], pixel[0], alpha);
        }
    }
    return image;
}

void EmfPlusPlayer::DrawImage(std::uint32_t id, const QRectF& source, const QPolygonF& corners) {
    const QImage& image = ObjectAt<QImage>(id);
    if (image.isNull() || corners.size() < 3 || source.width() <= 0 || source.height() <= 0) return;
    const QPointF across = corners[1] - corners[0], down = corners[2] - corners[0];
    const QTransform unit(across.x() / source.width(), across.y() / source.width(),
                          down.x() / source.height(), down.y() / source.height(), corners[0].x(),
                          corners[0].y());
    if (!metafile::Finite(unit)) return;
    BeginShape(unit);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(QRectF(QPointF(0, 0), source.size()), image, source);
    painter_.restore();
}

template <typename T>
const T& EmfPlusPlayer::ObjectAt(std::uint32_t id) const {
    if (id >= MaxObjects) throw OutOfBounds{};
    if (const T* object = std::get_if<T>(&objects_[id])) return *object;
    static const T none;
    return none;
}

QBrush EmfPlusPlayer::BrushOf(std::uint16_t flags, std::uint32_t id) const {
    if (flags & ColourFlag) return QBrush(Argb(id));
    return ObjectAt<QBrush>(id);
}

QPen EmfPlusPlayer::PenAt(std::uint32_t id) const {
    if (id >= MaxObjects || !std::holds_alternative<QPen>(objects_[id])) return QPen(Qt::NoPen);
    return std::get<QPen>(objects_[id]);
}

double EmfPlusPlayer::UnitToDevice(std::uint32_t unit) const {
    constexpr std::uint32_t Point = 3, Inch = 4, Document = 5, Millimetre = 6;
    switch (unit) {
        case Point:
            return dpiX_ / 72;
        case Inch:
            return dpiX_;
        case Document:
            return dpiX_ / 300;
        case Millimetre:
            return dpiX_ / 25.4;
        default:
            return 1;  // world, display and pixel units are device pixels here
    }
}

void EmfPlusPlayer::SetPageTransform(std::uint32_t unit, double scale) {
    if (!std::isfinite(scale) || scale <= 0) return;
    const double factor = UnitToDevice(unit) * scale;
    // Physical units follow each axis's own resolution.
    const double aspect = UnitToDevice(unit) == 1 ? 1 : dpiY_ / dpiX_;
    page_ = QTransform::fromScale(factor, factor * aspect);
}

void EmfPlusPlayer::MultiplyWorld(const QTransform& transform, std::uint16_t flags) {
    world_ = (flags & AppendFlag) ? world_ * transform : transform * world_;
}

void EmfPlusPlayer::Clip(const QPainterPath& area, std::uint16_t flags) {
    const QPainterPath onTarget = (world_ * page_ * deviceToTarget_).map(area);
    QPainterPath everything;
    everything.addRect(QRectF(target_));
    const QPainterPath current = clip_.value_or(everything);
    switch ((flags >> 8) & 0xF) {
        case 0:
            clip_ = onTarget;
            break;
        case 1:
            clip_ = current.intersected(onTarget);
            break;
        case 2:
            clip_ = current.united(onTarget);
            break;
        case 3:
            clip_ = current.united(onTarget).subtracted(current.intersected(onTarget));
            break;
        case 4:
            clip_ = current.subtracted(onTarget);
            break;
        case 5:
            clip_ = onTarget.subtracted(current);
            break;
        default:
            break;
    }
}

void EmfPlusPlayer::Save(std::uint32_t index) {
    if (saved_.size() < MaxSavedStates) saved_.push_back({index, world_, page_, clip_});
}

void EmfPlusPlayer::Restore(std::uint32_t index) {
    for (std::size_t i = saved_.size(); i-- > 0;) {
        if (saved_[i].index != index) continue;
        world_ = saved_[i].world;
        page_ = saved_[i].page;
        clip_ = saved_[i].clip;
        saved_.resize(i);
        return;
    }
}

namespace {

// Whether glyphs of `pixelSize` under `device` are of a size the toolkit can draw. It keeps a
// glyph whose area on the device is small (its own threshold: a 64-pixel square) as a bitmap
// of the glyph's bounding box, which a nearly singular or lopsided transform makes huge though
// the area is not; larger glyphs it fills as outlines.
bool GlyphsFitDevice(const QTransform& device, int pixelSize) {
    constexpr double CachedGlyphPixels = 64, MaxGlyphBitmapPixels = 1024;
    const QRectF box = device.mapRect(QRectF(0, 0, pixelSize, pixelSize));
    const bool bitmap = double(pixelSize) * pixelSize * std::abs(device.determinant()) <
                        CachedGlyphPixels * CachedGlyphPixels;
    const double limit = bitmap ? MaxGlyphBitmapPixels : MaxFontPixels;
    return box.width() <= limit && box.height() <= limit;
}

}  // namespace

void EmfPlusPlayer::DrawString(std::uint16_t flags, const ByteView& r) {
    const Font& font = ObjectAt<Font>(flags & 0xFF);
    const QBrush brush = BrushOf(flags, r.U32(0));
    const std::size_t length = r.U32(8);
    const QRectF box = RectF(r, 12, false);
    if (length > r.Size() / 2 || font.emSize <= 0 || !std::isfinite(font.emSize)) return;
    QString text;
    for (std::size_t i = 0; i < length; ++i) text.append(QChar(r.U16(28 + 2 * i)));
    // The em size in world units, drawn through a font of a fixed pixel size scaled to it, as
    // QFont takes whole pixels only and misplaces lines of very large ones.
    const double pageFactor = font.unit == 0 ? 1 : UnitToDevice(font.unit) / page_.m11();
    const double em = font.emSize * pageFactor;
    if (!std::isfinite(em) || em <= 0 || em > 1e6) return;
    constexpr int DrawnPixels = 256;
    const double scale = DrawnPixels / em;
    QFont qfont(font.family);
    qfont.setPixelSize(DrawnPixels);
    qfont.setBold(font.style & 1);
    qfont.setItalic(font.style & 2);
    qfont.setUnderline(font.style & 4);
    qfont.setStrikeOut(font.style & 8);
    BeginShape(QTransform::fromScale(1 / scale, 1 / scale));
    if (!GlyphsFitDevice(painter_.deviceTransform(), DrawnPixels)) return painter_.restore();
    painter_.setFont(qfont);
    painter_.setPen(QPen(brush, 0));
    // Lines run on below a layout box too short for them, as they do without clipping; a box
    // without width does not wrap.
    const double unbounded = 1e5 * scale;
    const bool wraps = box.width() > 0;
    const QRectF scaled(box.topLeft() * scale,
                        QSizeF(wraps ? box.width() * scale : unbounded, unbounded));
    painter_.drawText(scaled, Qt::AlignLeft | Qt::AlignTop | (wraps ? Qt::TextWordWrap : 0), text);
    painter_.restore();
}

void EmfPlusPlayer::Fill(const QPainterPath& path, const QBrush& brush) {
    if (brush.style() == Qt::NoBrush || path.isEmpty() || !Finite(path)) return;
    BeginShape();
    painter_.fillPath(path, brush);
    painter_.restore();
}

void EmfPlusPlayer::Stroke(const QPainterPath& path, const QPen& pen) {
    if (pen.style() == Qt::NoPen || path.isEmpty() || !Finite(path)) return;
    BeginShape();
    painter_.strokePath(path, pen);
    painter_.restore();
}

}  // namespace pixaro::metafile
