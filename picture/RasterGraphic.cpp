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

}  // namespace pixaro
