/*
 * Plays the EMF+ records held in the comments of an EMF file onto a canvas's painter. PlayComment
 * splits a comment into records and gives each to Play, which tries PlayDrawing first and
 * PlayState second. State records fill the object table and change the world and page transforms
 * and the clip; these outlast a comment, so later ones build on them. Drawing records look up
 * their objects by id and paint between BeginShape and a matching painter restore. An object must
 * therefore be defined before the record that draws with it, and comments must be played in file
 * order.
 */
#include "picture/metafile/EmfPlusPlayer.h"

#include <algorithm>
#include <cmath>

#include <QFont>

#include "picture/metafile/RecordTypes.h"
#include "picture/metafile/Records.h"
#include "picture/metafile/TextLayout.h"

namespace pixaro::metafile {

namespace {

using emfplus::Argb;
using emfplus::CompressedFlag;
using emfplus::ReadPoints;
using emfplus::RectF;
using emfplus::RelativeFlag;
using emfplus::UnitToDevice;

constexpr std::uint16_t ColourFlag = 0x8000;  // a brush given as its ARGB colour
// The next flag has the same bit; the record type decides which meaning applies.
constexpr std::uint16_t ClosedFlag = 0x2000;  // DrawLines: closes the figure
constexpr std::uint16_t AppendFlag = 0x2000;  // transform applied after the world's
// Ids from here up are outside the table: ReadObject ignores them, ObjectAt throws and PenAt gives
// a pen that draws nothing.
constexpr std::size_t MaxObjects = 64;

// Lists the plain EMF records that put something on the surface. A type left out counts as not
// drawing, so a new drawing record has to be added here for HasGdiDrawing to see it.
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

// The rectangles of a rectangle record: their count at `countAt`, then the rectangles.
QPainterPath RectsPath(const ByteView& r, std::size_t countAt, bool compressed) {
    const std::size_t count = r.U32(countAt), size = compressed ? 8 : 16;
    // Bounds the loop before it starts; a count such as 0xFFFFFFFF fails here and not after many
    // rectangles.
    if (count > r.Size() / size) throw OutOfBounds{};
    QPainterPath path;
    for (std::size_t i = 0; i < count; ++i)
        path.addRect(RectF(r, countAt + 4 + i * size, compressed));
    return path;
}

QPolygonF PointsOf(std::uint16_t flags, const ByteView& r, std::size_t countAt) {
    // The points start right after their four-byte count.
    std::size_t at = countAt + 4;
    return ReadPoints(r, at, r.U32(countAt), flags & CompressedFlag, flags & RelativeFlag);
}

bool Finite(const QPainterPath& path) {
    // The box of the control points encloses the curves too and needs no curve computation. Fill
    // and Stroke use this to keep paths with infinite bounds from the painter.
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
    // For a start of 0 and a sweep of 90, arcTo gets 0 and -90 and runs clockwise on screen from
    // the right of the box to its bottom. An arc first moves onto the ellipse, since arcTo would
    // otherwise draw a line from the path's current position. A pie wants that line: from the
    // centre it is the first radius, and closing the figure adds the second.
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

// Tells whether the file has ordinary EMF drawing besides its EMF+ comments. It hops from record
// to record by their sizes and stops at the first drawing one.
bool HasGdiDrawing(const ByteView& file, const Header& header) {
    std::size_t at = header.firstRecord;
    while (file.Has(at, 8)) {
        const std::uint32_t type = file.U32(at);
        const std::size_t size = file.U32(at + 4);
        // A record cannot be smaller than its type and size fields; a size of 0 would keep the
        // loop in place for ever.
        if (size < 8 || type == emf::EmrEof) break;
        if (IsGdiDrawingRecord(type)) return true;
        at += size;
    }
    return false;
}

bool IsEmfPlusComment(const ByteView& record) {
    // The signature follows the record's type, size and data size, four bytes each.
    return record.Has(12, 4) && record.U32(12) == emfplus::Signature;
}

EmfPlusPlayer::EmfPlusPlayer(Canvas& canvas)
    : painter_(canvas.Painter()),
      deviceToTarget_(canvas.DeviceToTarget()),
      target_(canvas.Target()) {}

// The EMF+ signature is not tested here; IsEmfPlusComment does that. Once `ended_` is set, this
// and later comments draw nothing.
void EmfPlusPlayer::PlayComment(const ByteView& record) {
    if (ended_ || !record.Has(8, 8)) return;
    // Has(8, 8) above means at least 16 bytes, so the subtraction cannot wrap. A data size that
    // claims more than the record holds is cut to what is there.
    const std::size_t dataSize = std::min<std::size_t>(record.U32(8), record.Size() - 12);
    if (dataSize < 4) return;
    // The data size counts the four signature bytes, which the records come after: a data size of
    // 40 leaves 36 bytes from offset 16.
    const ByteView data = record.Sub(16, dataSize - 4);
    std::size_t at = 0;
    Begin();
    while (!ended_ && data.Has(at, 12)) {
        const std::uint16_t type = data.U16(at);
        const std::uint16_t flags = data.U16(at + 2);
        const std::size_t size = data.U32(at + 4);
        // `size` is the whole record with its 12-byte header, and `length` the part in use. The
        // step to the next record uses `size`, so padding is passed over; requiring at least 12
        // makes the loop advance.
        const std::size_t length = data.U32(at + 8);
        // A record that breaks its own framing ends the EMF+ drawing.
        if (size < 12 || !data.Has(at, size) || length > size - 12 || type == emfplus::EndOfFile) {
            ended_ = true;
            break;
        }
        // The readers throw while a record's fields are fetched, before BeginShape is called, so a
        // skipped record leaves no painter save open. Keep reads ahead of BeginShape in new
        // drawing code.
        try {
            Play(type, flags, data.Sub(at + 12, length));
        } catch (const OutOfBounds&) {
            // A record shorter than its contents is skipped.
        }
        at += size;
    }
    End();
}

// The hints and the composition mode last for one comment; End takes them back, so they do not
// reach whatever else draws through this painter. OutOfBounds is caught inside the loop between
// the two, which keeps them paired.
void EmfPlusPlayer::Begin() {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EmfPlusPlayer::End() { painter_.restore(); }

// Opens a painter save that the caller must close with painter_.restore(), on early returns as
// well.
void EmfPlusPlayer::BeginShape(const QTransform& inner) {
    painter_.save();
    const QTransform outer = painter_.transform();
    // Both clips are in target coordinates, so they are set before the transform changes;
    // afterwards the painter would read them as world coordinates.
    painter_.setClipRect(QRectF(target_), Qt::IntersectClip);
    if (clip_) painter_.setClipPath(*clip_, Qt::IntersectClip);
    // Qt applies the leftmost matrix first: a point passes from the shape's own units through
    // world, page and device to the target, then through the transform the painter had on entry.
    painter_.setTransform(inner * world_ * page_ * deviceToTarget_ * outer);
}

void EmfPlusPlayer::Play(std::uint16_t type, std::uint16_t flags, const ByteView& r) {
    // Records of other types draw nothing and change nothing.
    if (!PlayDrawing(type, flags, r)) PlayState(type, flags, r);
}

// Returns true for a record type it knows, even if nothing could be drawn, so that PlayState does
// not see it. In fill records the brush is the first data field; most draw records name their pen
// in the low flag byte, and so their remaining fields start four bytes earlier.
bool EmfPlusPlayer::PlayDrawing(std::uint16_t type, std::uint16_t flags, const ByteView& r) {
    const std::uint32_t id = flags & 0xFF;
    const bool compressed = flags & CompressedFlag;
    switch (type) {
        case emfplus::FillRects:
            Fill(RectsPath(r, 4, compressed), BrushOf(flags, r.U32(0)));
            return true;
        case emfplus::DrawRects:
            Stroke(RectsPath(r, 0, compressed), PenAt(id));
            return true;
        case emfplus::FillPolygon: {
            QPainterPath path;
            path.addPolygon(PointsOf(flags, r, 4));
            path.closeSubpath();
            Fill(path, BrushOf(flags, r.U32(0)));
            return true;
        }
        case emfplus::DrawLines: {
            QPainterPath path;
            path.addPolygon(PointsOf(flags, r, 0));
            if (flags & ClosedFlag) path.closeSubpath();
            Stroke(path, PenAt(id));
            return true;
        }
        case emfplus::FillEllipse:
            Fill(EllipsePath(RectF(r, 4, compressed)), BrushOf(flags, r.U32(0)));
            return true;
        case emfplus::DrawEllipse:
            Stroke(EllipsePath(RectF(r, 0, compressed)), PenAt(id));
            return true;
        case emfplus::FillPie:
            Fill(ArcPath(RectF(r, 12, compressed), r.F32(4), r.F32(8), true),
                 BrushOf(flags, r.U32(0)));
            return true;
        case emfplus::DrawPie:
        case emfplus::DrawArc:
            Stroke(ArcPath(RectF(r, 8, compressed), r.F32(0), r.F32(4), type == emfplus::DrawPie),
                   PenAt(id));
            return true;
        case emfplus::FillPath:
            Fill(ObjectAt<QPainterPath>(id), BrushOf(flags, r.U32(0)));
            return true;
        case emfplus::DrawPath:
            // The flag byte is taken by the path here, so the pen's id comes from the data.
            Stroke(ObjectAt<QPainterPath>(id), PenAt(r.U32(0)));
            return true;
        case emfplus::DrawString:
            DrawString(flags, r);
            return true;
        case emfplus::DrawImage: {
            // The source rectangle is stored as floats whatever the flags say; the compressed flag
            // concerns the destination. The box is passed as three corners, the form
            // DrawImagePoints records use, so both share one routine.
            const QRectF box = RectF(r, 24, compressed);
            DrawImage(id, RectF(r, 8, false),
                      QPolygonF({box.topLeft(), box.topRight(), box.bottomLeft()}));
            return true;
        }
        case emfplus::DrawImagePoints:
            DrawImage(id, RectF(r, 8, false), PointsOf(flags, r, 24));
            return true;
        default:
            return false;
    }
}

void EmfPlusPlayer::PlayState(std::uint16_t type, std::uint16_t flags, const ByteView& r) {
    const std::uint32_t id = flags & 0xFF;
    switch (type) {
        case emfplus::Header:
            // A resolution of zero keeps the earlier value, as UnitToDevice and the page aspect
            // depend on it.
            dpiX_ = r.U32(8) > 0 ? r.U32(8) : dpiX_;
            dpiY_ = r.U32(12) > 0 ? r.U32(12) : dpiY_;
            break;
        case emfplus::Object:
            ReadObject(flags, r);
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
            // A positive angle turns clockwise in y-down coordinates in Qt as in GDI+, so unlike
            // arc angles it keeps its sign.
            MultiplyWorld(QTransform().rotate(r.F32(0)), flags);
            break;
        case emfplus::SetPageTransform:
            SetPageTransform(id, r.F32(0));
            break;
        case emfplus::ResetClip:
            // No clip at all differs from an empty path: the first leaves the whole target open,
            // the second hides everything.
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

// Stores an object in its slot, replacing what was there. If the reader throws, the assignment
// does not happen and the previous object stays.
void EmfPlusPlayer::ReadObject(std::uint16_t flags, const ByteView& r) {
    // Objects too large for one record come in parts; those are not drawn.
    if (flags & 0x8000) return;
    const std::uint32_t id = flags & 0xFF;
    if (id >= MaxObjects) return;
    switch ((flags >> 8) & 0x7F) {
        case emfplus::BrushObject:
            objects_[id] = emfplus::ReadBrush(r);
            break;
        case emfplus::PenObject:
            // The width is converted with the resolution and page scale in force now, so a Header
            // or SetPageTransform record counts for a pen only if it comes earlier.
            objects_[id] = emfplus::ReadPen(r, dpiX_, page_.m11());
            break;
        case emfplus::PathObject:
            objects_[id] = emfplus::ReadPath(r);
            break;
        case emfplus::FontObject:
            objects_[id] = emfplus::ReadFont(r);
            break;
        case emfplus::ImageObject:
            objects_[id] = emfplus::ReadImage(r);
            break;
        default:
            // A kind that is not handled still clears the slot, or later records would draw with
            // the older object of that id.
            objects_[id] = std::monostate{};
            break;
    }
}

// Draws the `source` part of the image into the parallelogram given by its top left, top right and
// bottom left corners; the fourth follows from these.
void EmfPlusPlayer::DrawImage(std::uint32_t id, const QRectF& source, const QPolygonF& corners) {
    const QImage& image = ObjectAt<QImage>(id);
    if (image.isNull() || corners.size() < 3 || source.width() <= 0 || source.height() <= 0) return;
    const QPointF across = corners[1] - corners[0], down = corners[2] - corners[0];
    // Maps a rectangle of the source's size at the origin onto the corners. With a source 100 wide
    // and corners at (10, 20) and (60, 20), m11 is 0.5, so x = 100 lands on 10 + 50 = 60. The
    // early return above keeps zero out of the divisors.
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
    // An id outside the table throws, which skips the record. An empty slot or one of another type
    // gives a default object instead: a null image, an empty path, no brush or a font of size 0,
    // none of which the drawing methods paint. It is static so that the returned reference stays
    // valid.
    if (id >= MaxObjects) throw OutOfBounds{};
    if (const T* object = std::get_if<T>(&objects_[id])) return *object;
    static const T none;
    return none;
}

QBrush EmfPlusPlayer::BrushOf(std::uint16_t flags, std::uint32_t id) const {
    // With the flag set, `id` is no index but the colour itself: 0xFFFF0000 is opaque red.
    if (flags & ColourFlag) return QBrush(Argb(id));
    return ObjectAt<QBrush>(id);
}

QPen EmfPlusPlayer::PenAt(std::uint32_t id) const {
    // ObjectAt would not do here, because a default QPen draws a solid black line; a missing pen
    // has to be NoPen.
    if (id >= MaxObjects || !std::holds_alternative<QPen>(objects_[id])) return QPen(Qt::NoPen);
    return std::get<QPen>(objects_[id]);
}

void EmfPlusPlayer::SetPageTransform(std::uint32_t unit, double scale) {
    // ReadPen and DrawString divide by the page scale, so a zero, negative or non-finite one is
    // ignored and the former transform stays.
    if (!std::isfinite(scale) || scale <= 0) return;
    const double factor = UnitToDevice(unit, dpiX_) * scale;
    // Physical units follow each axis's own resolution.
    const double aspect = UnitToDevice(unit, dpiX_) == 1 ? 1 : dpiY_ / dpiX_;
    // One inch at scale 1 on a reference of 96 by 120 dpi becomes 96 across and 96 * 1.25 = 120
    // down.
    page_ = QTransform::fromScale(factor, factor * aspect);
}

void EmfPlusPlayer::MultiplyWorld(const QTransform& transform, std::uint16_t flags) {
    // The left operand acts on points first. With a world that doubles and a translation by 10, x
    // = 1 becomes (1 + 10) * 2 = 22 by default and 1 * 2 + 10 = 12 when appended.
    world_ = (flags & AppendFlag) ? world_ * transform : transform * world_;
}

void EmfPlusPlayer::Clip(const QPainterPath& area, std::uint16_t flags) {
    // The area is fixed in target coordinates at once, so later changes of world or page do not
    // move the clip.
    const QPainterPath onTarget = (world_ * page_ * deviceToTarget_).map(area);
    QPainterPath everything;
    everything.addRect(QRectF(target_));
    // Without a clip, the target rectangle stands for the open area, which gives the set
    // operations something finite to work on: excluding an area then leaves the rest of the
    // target.
    const QPainterPath current = clip_.value_or(everything);
    // The mode is in bits 8 to 11. Order matters for the last two: 4 takes the new area out of the
    // clip, 5 the clip out of the new area. An unknown mode changes nothing.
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
    // The limit keeps a file of endless saves from using up memory. A state beyond it is dropped
    // silently, and a Restore that finds no match does nothing. Objects are not part of a state.
    if (saved_.size() < MaxSavedStates) saved_.push_back({index, world_, page_, clip_});
}

void EmfPlusPlayer::Restore(std::uint32_t index) {
    // Searches from the newest, so a reused index finds its latest save. The match and those saved
    // after it are discarded: with 1, 2 and 3 saved, restoring 2 leaves 1.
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
    // The determinant is the factor by which areas grow. At 256 pixels, scales of 8 by 0.0005 give
    // an area of about 262, below 4096, so the bitmap limit holds, and the 2048-pixel width
    // exceeds 1024.
    const bool bitmap = double(pixelSize) * pixelSize * std::abs(device.determinant()) <
                        CachedGlyphPixels * CachedGlyphPixels;
    const double limit = bitmap ? MaxGlyphBitmapPixels : MaxFontPixels;
    return box.width() <= limit && box.height() <= limit;
}

}  // namespace

void EmfPlusPlayer::DrawString(std::uint16_t flags, const ByteView& r) {
    const emfplus::Font& font = ObjectAt<emfplus::Font>(flags & 0xFF);
    const QBrush brush = BrushOf(flags, r.U32(0));
    const std::size_t length = r.U32(8);
    const QRectF box = RectF(r, 12, false);
    // Checked before the text is gathered; the em size of 0 that a missing font has ends here too.
    if (length > r.Size() / 2 || font.emSize <= 0 || !std::isfinite(font.emSize)) return;
    QString text;
    for (std::size_t i = 0; i < length; ++i) text.append(QChar(r.U16(28 + 2 * i)));
    // The em size in world units, drawn through a font of a fixed pixel size scaled to it, as
    // QFont takes whole pixels only and misplaces lines of very large ones.
    const double pageFactor = font.unit == 0 ? 1 : UnitToDevice(font.unit, dpiX_) / page_.m11();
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
    // The test needs the complete transform, so it can run only after BeginShape, and it has to
    // undo that save before leaving.
    if (!GlyphsFitDevice(painter_.deviceTransform(), DrawnPixels)) return painter_.restore();
    painter_.setFont(qfont);
    painter_.setPen(QPen(brush, 0));
    // Lines run on below a layout box too short for them, as they do without clipping; a box
    // without width does not wrap.
    const double unbounded = 1e5 * scale;
    const bool wraps = box.width() > 0;
    // The painter now works in pixels of the fixed font, so the box is scaled up to match: at a
    // scale of 16, a box 80 wide wraps at 1280.
    const QRectF scaled(box.topLeft() * scale,
                        QSizeF(wraps ? box.width() * scale : unbounded, unbounded));
    painter_.drawText(scaled, Qt::AlignLeft | Qt::AlignTop | (wraps ? Qt::TextWordWrap : 0), text);
    painter_.restore();
}

void EmfPlusPlayer::Fill(const QPainterPath& path, const QBrush& brush) {
    // Tested before BeginShape, so that nothing has to be undone; a missing brush or path from
    // ObjectAt stops here.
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
