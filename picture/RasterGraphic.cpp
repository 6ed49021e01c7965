#include "picture/RasterGraphic.h"

#include <QPainter>

namespace pixaro {

void DrawStretched(QPainter& painter, const QRect& target, const QImage& pixels) {
    if (target.isEmpty() || pixels.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, pixels);
    painter.restore();
}

void RasterGraphic::Draw(QPainter& painter, const QRect& target) const {
    if (covered_ == pixels_.rect()) return DrawStretched(painter, target, pixels_);
    if (covered_.isEmpty() || target.isEmpty()) return;
    // The same stretch as the whole picture's, limited to the covered source pixels.
    const double scaleX = double(target.width()) / pixels_.width();
    const double scaleY = double(target.height()) / pixels_.height();
    const QRectF part(target.x() + covered_.x() * scaleX, target.y() + covered_.y() * scaleY,
                      covered_.width() * scaleX, covered_.height() * scaleY);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The toolkit's scaled blit counts source positions in 16.16 fixed point, which overflows
    // from column or row 32,768 on: a part that starts there is drawn from a view that starts
    // at its pixels (whose edge pixels may round differently).
    constexpr int MaxBlitSourceStart = 32767;
    if (covered_.x() <= MaxBlitSourceStart && covered_.y() <= MaxBlitSourceStart) {
        painter.drawImage(part, pixels_, QRectF(covered_));
    } else {
        const uchar* first =
            pixels_.constScanLine(covered_.y()) + covered_.x() * pixels_.depth() / 8;
        painter.drawImage(part, QImage(first, covered_.width(), covered_.height(),
                                       pixels_.bytesPerLine(), pixels_.format()));
    }
    painter.restore();
}

}  // namespace pixaro
