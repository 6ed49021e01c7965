#pragma once

#include <QImage>

#include "picture/Graphic.h"

class QRectF;

namespace pixaro {

// Draws the `source` part of `pixels` stretched into `target`, as QPainter::drawImage does
// with a plain stretch: rows and columns are dropped or repeated, never smoothed. Pixels with
// alpha 0 (Format_ARGB32_Premultiplied) stay undrawn; opaque formats (Format_RGB32) cover the
// whole target. Unlike the toolkit's own, it draws pictures of any size at any scale.
void DrawStretched(QPainter& painter, const QRectF& target, const QImage& pixels,
                   const QRectF& source);
void DrawStretched(QPainter& painter, const QRectF& target, const QImage& pixels);

// A picture that is decoded completely when it is loaded (GIF, BMP). `covered` is the part
// that may hold drawn pixels; the rest is transparent and never read, so a large GIF screen
// with a small image costs only its image when drawn.
class RasterGraphic : public Graphic {
  public:
    explicit RasterGraphic(QImage pixels) : RasterGraphic(pixels, pixels.rect()) {}
    RasterGraphic(QImage pixels, const QRect& covered)
        : pixels_(std::move(pixels)), covered_(covered & pixels_.rect()) {}
    int Width() const override { return pixels_.width(); }
    int Height() const override { return pixels_.height(); }
    void Draw(QPainter& painter, const QRect& target) const override;
    const QImage& Pixels() const { return pixels_; }

  private:
    QImage pixels_;
    QRect covered_;
};

}  // namespace pixaro
