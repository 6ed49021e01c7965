#include "picture/metafile/DeviceStyles.h"

#include <algorithm>
#include <cmath>

#include <QBrush>

#include "picture/metafile/ClipState.h"

namespace pixaro::metafile {

namespace {

constexpr double MaxPenPixels = 100000;

// GDI's hatch bitmaps, top row first, the leftmost pixel in the high bit.
constexpr std::uint8_t HatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

QImage HatchImage(int hatch, const QColor& colour) {
    const auto& rows = HatchRows[hatch >= 0 && hatch < 6 ? hatch : 5];
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x)) image.setPixelColor(x, y, colour);
    return image;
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

double LinearScale(const QTransform& mapping) { return std::sqrt(std::abs(mapping.determinant())); }

QBrush PatternBrush(const QImage& pattern, QPointF origin) {
    QBrush brush(pattern);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    return brush;
}

}  // namespace

QPen DevicePen(const Pen& pen, const QTransform& mapping) {
    const int style = static_cast<int>(pen.style & PsStyleMask);
    if (style == PsNull) return QPen(Qt::NoPen);
    const bool geometric = pen.style & PsGeometric;
    // No pen is thinner than one device pixel.
    const double width = std::max(1.0, std::abs(pen.width) * LinearScale(mapping));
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
        const double scale = LinearScale(mapping) / width;
        for (double dash : pen.userDashes) dashes.append(std::max(0.1, std::abs(dash) * scale));
        if (dashes.size() % 2) dashes.append(dashes.back());
        result.setCapStyle(Qt::FlatCap);
        result.setDashPattern(dashes);
    }
    return result;
}

QPainter::CompositionMode Rop2Composition(int rop) {
    switch (rop) {
        case R2NotMergePen:
            return QPainter::RasterOp_NotSourceAndNotDestination;
        case R2MaskNotPen:
            return QPainter::RasterOp_NotSourceAndDestination;
        case R2NotCopyPen:
            return QPainter::RasterOp_NotSource;
        case R2MaskPenNot:
            return QPainter::RasterOp_SourceAndNotDestination;
        case R2Not:
            return QPainter::RasterOp_NotDestination;
        case R2XorPen:
            return QPainter::RasterOp_SourceXorDestination;
        case R2NotMaskPen:
            return QPainter::RasterOp_NotSourceOrNotDestination;
        case R2MaskPen:
            return QPainter::RasterOp_SourceAndDestination;
        case R2NotXorPen:
            return QPainter::RasterOp_NotSourceXorDestination;
        case R2MergeNotPen:
            return QPainter::RasterOp_NotSourceOrDestination;
        case R2MergePenNot:
            return QPainter::RasterOp_SourceOrNotDestination;
        case R2MergePen:
            return QPainter::RasterOp_SourceOrDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

void FillWithBrush(QPainter& painter, const QPainterPath& path, const Brush& brush,
                   const BrushPlacement& placement) {
    if (!Drawable(path)) return;
    switch (brush.style) {
        case BsNull:
            return;
        case BsHatched:
            if (placement.opaqueBackground) painter.fillPath(path, *placement.opaqueBackground);
            painter.fillPath(
                path, PatternBrush(HatchImage(brush.hatch, brush.color), placement.patternOrigin));
            return;
        case BsPattern:
        case BsDibPattern:
        case BsDibPatternPt:
            if (!brush.pattern.isNull()) {
                painter.fillPath(path, PatternBrush(brush.pattern, placement.patternOrigin));
                return;
            }
            break;
        default:
            break;
    }
    painter.fillPath(path, brush.color);
}

QImage PatternTile(const Brush& brush, const QColor& background) {
    switch (brush.style) {
        case BsHatched: {
            QImage tile(8, 8, QImage::Format_RGB32);
            tile.fill(background);
            QPainter painter(&tile);
            painter.drawImage(0, 0, HatchImage(brush.hatch, brush.color));
            return tile;
        }
        case BsPattern:
        case BsDibPattern:
        case BsDibPatternPt:
            return brush.pattern;
        default:
            return {};
    }
}

}  // namespace pixaro::metafile
