#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>

namespace pixaro::metafile {

// The brush as raster operations see it: one repeat of its pattern starting at `origin`
// (target pixels), or one colour when the tile is null.
struct BlitPattern {
    QImage tile;
    QPointF origin;
    QRgb colour = 0;
    bool hollow = false;  // a hollow brush paints nothing
};

// Pixels mixed for the target, to go down at `at`; null when there is nothing to draw.
struct MixedPixels {
    QPoint at;
    QImage pixels;
};

// Bitmap copies and raster operations on the target. Whatever reads the target's pixels
// back draws from one budget for the whole playing, so that a file of many such records
// cannot play for long.
class RasterBlitter {
  public:
    RasterBlitter(QPainter& painter, const QRect& target);

    // The target's pixels, when it is a picture in memory drawn without a transform.
    const QImage* ReadableTarget() const;

    // Mixes brush, source (stretched from `from` onto the device corners, when the
    // operations take it) and the pixels already there, by `fore` where the mask is set or
    // there is none, else by `back`. None when the target cannot be read back.
    std::optional<MixedPixels> Mix(const std::pair<QPointF, QPointF>& corners, const QImage& source,
                                   const QRectF& from, const QImage& mask, QPoint maskShift,
                                   std::uint8_t fore, std::uint8_t back,
                                   const BlitPattern& pattern);

    // Draws the `from` part of `image` onto the unit square, which `unit` maps to the
    // target (see Blittable), mixed as the painter mixes by `rop`, stretched by the
    // device context's stretch mode.
    void Draw(const QTransform& unit, const QImage& image, const QRectF& from, std::uint32_t rop,
              int stretchMode);

    // The pixels a flood fill reaches on the readable target (see FloodRegion).
    QRegion Flood(const QImage& image, QPoint start, QRgb colour, bool surface,
                  const QRegion& within);

  private:
    QPainter& painter_;
    QRect target_;
    std::size_t readBackBudget_;
};

// Whether `unit` puts a bitmap anywhere the raster engine can draw.
bool Blittable(const QTransform& unit);

// Whether the painter mixes a bitmap by this raster operation itself.
bool PainterMixes(std::uint32_t rop);

// What one side of a mask blit's mask puts down when the mask alone keeps it apart from
// the other: the source, black or white, or a null image for leaving the destination.
// None for an operation that mixes.
std::optional<QImage> MaskSide(std::uint8_t code, const QImage& source);

}  // namespace pixaro::metafile
