// Bitmaps and raster operations, mixed with the pixels beneath where the target can be read
// back.
#include "picture/metafile/Canvas.h"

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
    // An empty or mirrored source gives no scale to divide by, so the whole destination stands.
    // Otherwise a source 100 wide starting at -20, drawn 200 wide, has 80 columns on the bitmap:
    // the scale is 2, and the result starts 40 further right and is 160 wide.
    if (source.width() <= 0 || source.height() <= 0) return destination;
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    return QRectF(destination.x() + (onBitmap.x() - source.x()) * sx,
                  destination.y() + (onBitmap.y() - source.y()) * sy, onBitmap.width() * sx,
                  onBitmap.height() * sy);
}

}  // namespace

// Operations without a source go to PatBlt. The rest are mixed pixel by pixel when the painter has
// no equivalent and the target can be read, and are otherwise drawn by DrawBitmap.
void Canvas::Bitmap(const QRectF& destination, const QImage& image, const QRectF& source,
                    std::uint32_t rop) {
    const std::uint8_t code = Rop3Code(rop);
    if (!TakesSource(code)) {
        PatBlt(destination, rop);
        return;
    }
    // Recorded before the early returns below, so it holds even when this blit ends up drawing
    // nothing.
    if (TakesDestination(code)) readsDestination_ = true;
    const QRectF from = source.normalized().intersected(QRectF(image.rect()));
    if (image.isNull() || from.isEmpty() || destination.width() == 0 || destination.height() == 0)
        return;
    const QRectF to = CopiedPart(destination, source, from);
    const std::optional<std::pair<QPointF, QPointF>> corners = DeviceCorners(Mapping(), to);
    // One code serves as both foreground and background, so the empty mask makes no difference. A
    // false result falls through to the ordinary drawing below.
    if (!PainterMixes(rop) && corners && MixBitmap(*corners, image, from, {}, {}, code, code))
        return;
    QTransform unit;
    if (corners) {
        const auto [first, second] = *corners;
        // Takes the unit square to the device box, (0,0) to the first corner and (1,1) to the
        // second. Corners (10,20) and (110,70) give scales of 100 and 50; a second corner left of
        // or above the first gives a negative scale, which mirrors the image.
        unit =
            QTransform(second.x() - first.x(), 0, 0, second.y() - first.y(), first.x(), first.y());
    } else {
        // Without device corners the unit square is first laid on the logical destination and then
        // taken through the whole mapping, so rotation and shear survive.
        unit = QTransform(to.width(), 0, 0, to.height(), to.x(), to.y()) * Mapping();
    }
    DrawBitmap(unit, image, from, rop);
}

void Canvas::MaskBitmap(const QRectF& destination, const QImage& image, QPoint sourceOrigin,
                        const QImage& mask, QPoint maskOrigin, std::uint32_t rop4) {
    // For 0xAACC0020 the background code is 0xAA. Masking with 0xFFFFFF, as the calls to Bitmap
    // do, strips that byte and leaves the ordinary operation 0x00CC0020.
    const std::uint8_t fore = Rop3Code(rop4), back = static_cast<std::uint8_t>(rop4 >> 24);
    // The source takes the destination's size, so this blit does not stretch in logical units.
    const QRectF source(sourceOrigin, destination.size());
    if (mask.isNull()) {
        Bitmap(destination, image, source, rop4 & 0xFFFFFF);
        return;
    }
    // Each side is the image that its code alone would leave. A null image means there is nothing
    // to draw on that side, and the loop skips it; if either side has no such image, both must be
    // mixed with the target.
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
    // The shift added to a source pixel gives its mask pixel: with source origin (10,10) and mask
    // origin (2,3) it is (-8,-7), which takes (10,10) to (2,3).
    if (corners && MixBitmap(*corners, image, from, mask, maskOrigin - sourceOrigin, fore, back))
        return;
    // Where the target cannot be read back, the foreground operation throughout.
    Bitmap(destination, image, source, rop4 & 0xFFFFFF);
}

// False when the target cannot be read back.
bool Canvas::MixBitmap(const std::pair<QPointF, QPointF>& corners, const QImage& source,
                       const QRectF& from, const QImage& mask, QPoint maskShift, std::uint8_t fore,
                       std::uint8_t back) {
    // The brush is read from the state at the moment of the blit, and a null brush is flagged
    // separately because its colour alone would not show it.
    const BlitPattern pattern{PatternTile(state_.brush, state_.backgroundColor),
                              mapping_.PatternOrigin(state_.brushOrigin), state_.brush.color.rgb(),
                              state_.brush.style == BsNull};
    const std::optional<MixedPixels> mixed =
        blitter_.Mix(corners, source, from, mask, maskShift, fore, back, pattern);
    if (!mixed) return false;
    // The mixing succeeded but left nothing to paint. Returning true keeps the caller from drawing
    // the bitmap a second time.
    if (mixed->pixels.isNull()) return true;
    ApplyClip();
    painter_.drawImage(mixed->at, mixed->pixels);
    return true;
}

// The columns of the unit square follow the upper edge and its rows the left edge. Corners (0,0),
// (100,0) and (20,50) put the fourth, implied corner at (120,50).
void Canvas::ParallelogramBitmap(const std::array<QPointF, 3>& corners, const QImage& image,
                                 const QRectF& source) {
    const QRectF from = source.normalized().intersected(QRectF(image.rect()));
    if (image.isNull() || from.isEmpty()) return;
    const QPointF across = corners[1] - corners[0], down = corners[2] - corners[0];
    const QTransform logical(across.x(), across.y(), down.x(), down.y(), corners[0].x(),
                             corners[0].y());
    DrawBitmap(logical * Mapping(), image, from, RopSrcCopy);
}

// Last step of the blits that are not mixed by hand; `unit` takes the unit square to the device,
// and `from` must already lie within the image.
void Canvas::DrawBitmap(const QTransform& unit, const QImage& image, const QRectF& from,
                        std::uint32_t rop) {
    if (!Blittable(unit)) return;
    ApplyClip();
    blitter_.Draw(unit, image, from, rop, state_.stretchMode);
}

void Canvas::FloodFill(QPointF start, const QColor& colour, bool surface) {
    // Set before the target is tested, so that playing onto an unreadable target still reports
    // that this picture needs a readable one.
    readsDestination_ = true;
    // Only a picture drawn into memory can be read back; elsewhere nothing is filled.
    const QImage* image = blitter_.ReadableTarget();
    if (!image) return;
    // Must precede the reading of the painter's clip, which bounds the flood.
    ApplyClip();
    const QRegion within =
        painter_.hasClipping() ? painter_.clipRegion() & target_ : QRegion(target_);
    const QPointF device = Rounded(Mapping().map(start));
    // Tested before toPoint narrows the coordinates to integers.
    if (!Drawable(QRectF(device, QSizeF(1, 1)))) return;
    const QRegion reached = blitter_.Flood(*image, device.toPoint(), colour.rgb(), surface, within);
    if (reached.isEmpty()) return;
    // The reached pixels become the clip and their bounding box is filled, so patterned brushes
    // work as in any other fill. The restore brings back the clip that ApplyClip set.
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
    // Comes after the return for 0xAA, which leaves the pixels alone and so does not count as
    // reading them.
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
            // Brush and target bits are combined by exclusive or, so a second identical call
            // undoes the first: 0x3C with 0x0F gives 0x33, and again 0x3C.
            painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            FillDevicePath(device, state_.brush);
            break;
        case RopDstInvert:
            // This mode inverts what is there and ignores the source colour; black merely selects
            // the area.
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
            // The remaining codes have no painter mode and are mixed with an empty source and
            // mask. Where the target cannot be read back, nothing is drawn.
            if (const auto corners = DeviceCorners(Mapping(), destination))
                MixBitmap(*corners, QImage(), QRectF(), QImage(), QPoint(), code, code);
            break;
    }
    // The other drawing methods count on source-over being in force when they start.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace pixaro::metafile
