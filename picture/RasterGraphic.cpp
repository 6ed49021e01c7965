#include "picture/RasterGraphic.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pixaro {

namespace {

// Qt's raster engine stretches images with blits that count source positions in 16.16 fixed
// point: their step overflows from a reduction of 32,768 : 1, row positions wrap at 65,536,
// and the SSE2 blit takes the first columns of each row, up to its alignment, through a signed
// int, which turns negative from column 32,768 on and reads before the row. A picture with a
// side that long, or reduced that far, is stretched here instead.
constexpr double MaxBlitSide = 32767;

// How many source pixels one step of a device pixel passes over, at most, along either axis.
double LargestStep(const QTransform& toLogical, double perX, double perY) {
    return std::max({std::abs(toLogical.m11() * perX), std::abs(toLogical.m12() * perY),
                     std::abs(toLogical.m21() * perX), std::abs(toLogical.m22() * perY)});
}

// The source pixel under a position, rounded as Qt's stretch rounds it: a position on the
// edge between two pixels takes the first.
std::int64_t SourceIndex(double position) {
    return (static_cast<std::int64_t>(std::ceil(position * 65536)) - 1) >> 16;
}

QRgb PremultipliedPixel(const QImage& pixels, int x, int y) {
    switch (pixels.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return reinterpret_cast<const QRgb*>(pixels.constScanLine(y))[x];
        default:
            return qPremultiply(pixels.pixel(x, y));
    }
}

// At least the device's pixels, whether its size is counted in them or in logical pixels.
QRect DeviceArea(const QPaintDevice& device) {
    const qreal ratio = std::max<qreal>(1, device.devicePixelRatio());
    return {0, 0, static_cast<int>(std::ceil(device.width() * ratio)),
            static_cast<int>(std::ceil(device.height() * ratio))};
}

// The stretch of `source` into `target` seen from the device: each device pixel shows the
// source pixel under its centre.
class DeviceStretch {
  public:
    DeviceStretch(const QTransform& toDevice, const QTransform& toLogical, const QRectF& target,
                  const QRectF& source)
        : toDevice_(toDevice),
          toLogical_(toLogical),
          target_(target),
          source_(source),
          perX_(source.width() / target.width()),
          perY_(source.height() / target.height()) {}

    bool FitsQtBlits(const QImage& pixels) const {
        return std::max(pixels.width(), pixels.height()) <= MaxBlitSide &&
               LargestStep(toLogical_, perX_, perY_) < MaxBlitSide;
    }

    // Samples the device pixels the target covers and blits them 1:1, reading no more source
    // pixels than the device shows.
    void Draw(QPainter& painter, const QImage& pixels) const {
        const QPolygonF onDevice = toDevice_.map(QPolygonF(target_));
        const QRect area = onDevice.boundingRect().toAlignedRect() & DeviceArea(*painter.device());
        if (area.isEmpty()) return;
        const QImage sampled = Sample(pixels, area);
        // Device pixels as logical ones, so that the blit neither scales nor moves, and only
        // the pixels of the target are touched, whatever the composition.
        painter.setWorldTransform(toLogical_ * painter.worldTransform());
        QPainterPath outline;
        outline.addPolygon(onDevice);
        painter.setClipPath(outline, Qt::IntersectClip);
        painter.drawImage(area.topLeft(), sampled);
    }

  private:
    // The device's pixels of `area`, transparent where the source has none.
    QImage Sample(const QImage& pixels, const QRect& area) const {
        const QRect readable = source_.toAlignedRect() & pixels.rect();
        QImage sampled(area.size(), QImage::Format_ARGB32_Premultiplied);
        sampled.fill(Qt::transparent);
        for (int y = 0; y < area.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(sampled.scanLine(y));
            for (int x = 0; x < area.width(); ++x) {
                const QPointF at =
                    toLogical_.map(QPointF(area.left() + x + 0.5, area.top() + y + 0.5));
                const std::int64_t u =
                    SourceIndex(source_.left() + (at.x() - target_.left()) * perX_);
                const std::int64_t v =
                    SourceIndex(source_.top() + (at.y() - target_.top()) * perY_);
                if (u >= readable.left() && u <= readable.right() && v >= readable.top() &&
                    v <= readable.bottom())
                    line[x] = PremultipliedPixel(pixels, static_cast<int>(u), static_cast<int>(v));
            }
        }
        return sampled;
    }

    QTransform toDevice_;
    QTransform toLogical_;
    QRectF target_;
    QRectF source_;
    double perX_;
    double perY_;
};

}  // namespace

void DrawStretched(QPainter& painter, const QRectF& target, const QImage& pixels,
                   const QRectF& source) {
    if (target.isEmpty() || source.isEmpty() || pixels.isNull()) return;
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform toLogical = toDevice.inverted(&invertible);
    if (!invertible) return;
    const DeviceStretch stretch(toDevice, toLogical, target, source);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (stretch.FitsQtBlits(pixels))
        painter.drawImage(target, pixels, source);
    else
        stretch.Draw(painter, pixels);
    painter.restore();
}

void DrawStretched(QPainter& painter, const QRectF& target, const QImage& pixels) {
    DrawStretched(painter, target, pixels, QRectF(pixels.rect()));
}

void RasterGraphic::Draw(QPainter& painter, const QRect& target) const {
    if (covered_ == pixels_.rect()) return DrawStretched(painter, target, pixels_);
    // The same stretch as the whole picture's, limited to the covered source pixels.
    const double scaleX = double(target.width()) / pixels_.width();
    const double scaleY = double(target.height()) / pixels_.height();
    const QRectF part(target.x() + covered_.x() * scaleX, target.y() + covered_.y() * scaleY,
                      covered_.width() * scaleX, covered_.height() * scaleY);
    DrawStretched(painter, part, pixels_, QRectF(covered_));
}

}  // namespace pixaro
