#include "picture/metafile/RasterBlitter.h"

#include <algorithm>
#include <cmath>

#include "picture/RasterGraphic.h"
#include "picture/metafile/ClipState.h"
#include "picture/metafile/Dib.h"
#include "picture/metafile/FloodFill.h"
#include "picture/metafile/PageMapping.h"
#include "picture/metafile/RasterOps.h"

namespace pixaro::metafile {

namespace {

// What raster operations and flood fills may read back in one playing: many times the
// target, and never less than a preview's worth many times over.
constexpr std::size_t MinReadBackPixels = std::size_t{1} << 26, ReadBacksPerPixel = 16;
constexpr int StretchHalftone = 4;

// How many target pixels the unit square covers along each axis, at least one.
QSize DevicePixels(const QTransform& unit) {
    const QRectF area = unit.mapRect(QRectF(0, 0, 1, 1));
    return QSize(std::max(1, static_cast<int>(std::lround(area.width()))),
                 std::max(1, static_cast<int>(std::lround(area.height()))));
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

}  // namespace

RasterBlitter::RasterBlitter(QPainter& painter, const QRect& target)
    : painter_(painter),
      target_(target),
      readBackBudget_(
          std::max(MinReadBackPixels, ReadBacksPerPixel * static_cast<std::size_t>(target.width()) *
                                          static_cast<std::size_t>(target.height()))) {}

const QImage* RasterBlitter::ReadableTarget() const {
    const auto* image = dynamic_cast<const QImage*>(painter_.device());
    return image && painter_.deviceTransform().isIdentity() ? image : nullptr;
}

std::optional<MixedPixels> RasterBlitter::Mix(const std::pair<QPointF, QPointF>& corners,
                                              const QImage& source, const QRectF& from,
                                              const QImage& mask, QPoint maskShift,
                                              std::uint8_t fore, std::uint8_t back,
                                              const BlitPattern& pattern) {
    const QImage* target = ReadableTarget();
    if (!target) return std::nullopt;
    const auto [first, second] = corners;
    const QRect area = QRectF(first, second).normalized().toRect() & target->rect() & target_;
    const bool patterned = TakesPattern(fore) || TakesPattern(back);
    if (area.isEmpty() || (patterned && pattern.hollow)) return MixedPixels{};
    const auto pixels =
        static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height());
    if (pixels > readBackBudget_) {
        readBackBudget_ = 0;
        return MixedPixels{};
    }
    readBackBudget_ -= pixels;
    const QImage& tile = pattern.tile;
    const int tileX =
        tile.isNull() ? 0 : static_cast<int>(std::fmod(pattern.origin.x(), tile.width()));
    const int tileY =
        tile.isNull() ? 0 : static_cast<int>(std::fmod(pattern.origin.y(), tile.height()));
    const auto wrap = [](int value, int size) { return ((value % size) + size) % size; };
    // Each device pixel takes the source pixel its centre falls in.
    const auto sample = [](int device, double start, double end, double low, double high) {
        const double at = low + (device + 0.5 - start) * (high - low) / (end - start);
        return static_cast<int>(std::clamp(std::floor(at), low, high - 1));
    };
    QImage mixed(area.size(), QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mixed.scanLine(y - area.top()));
        const int row =
            source.isNull() ? 0 : sample(y, first.y(), second.y(), from.top(), from.bottom());
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb brush = pattern.colour, pixel = 0;
            bool set = true;
            if (!tile.isNull())
                brush = tile.pixel(wrap(x - tileX, tile.width()), wrap(y - tileY, tile.height()));
            if (!source.isNull()) {
                const QPoint at(sample(x, first.x(), second.x(), from.left(), from.right()), row);
                pixel = source.pixel(at);
                set = mask.isNull() || MaskSet(mask, at + maskShift);
            }
            line[x - area.left()] =
                0xFF000000u | MixRop3(set ? fore : back, brush, pixel, target->pixel(x, y));
        }
    }
    return MixedPixels{area.topLeft(), mixed};
}

void RasterBlitter::Draw(const QTransform& unit, const QImage& image, const QRectF& from,
                         std::uint32_t rop, int stretchMode) {
    painter_.save();
    painter_.setWorldTransform(unit * painter_.worldTransform());
    painter_.setCompositionMode(SourceComposition(rop));
    const bool halftone = stretchMode == StretchHalftone;
    const bool upright = painter_.worldTransform().type() <= QTransform::TxScale;
    const QSize pixels = DevicePixels(painter_.worldTransform());
    if (halftone && upright && (pixels.width() < from.width() || pixels.height() < from.height())) {
        // Halftone shrinking averages every source pixel into the one it falls in, where
        // smooth sampling would skip the thin strokes between its samples.
        const QImage shrunk = image.copy(from.toAlignedRect())
                                  .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter_.drawImage(QRectF(0, 0, 1, 1), shrunk, QRectF(shrunk.rect()));
    } else if (halftone) {
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter_.drawImage(QRectF(0, 0, 1, 1), image, from);
    } else {
        DrawStretched(painter_, QRectF(0, 0, 1, 1), image, from);
    }
    painter_.restore();
}

QRegion RasterBlitter::Flood(const QImage& image, QPoint start, QRgb colour, bool surface,
                             const QRegion& within) {
    return FloodRegion(image, start, colour, surface, within, readBackBudget_);
}

bool Blittable(const QTransform& unit) {
    return Finite(unit) && unit.determinant() != 0 && Drawable(unit.mapRect(QRectF(0, 0, 1, 1)));
}

bool PainterMixes(std::uint32_t rop) {
    return Rop3Code(rop) == Rop3Code(RopSrcCopy) ||
           SourceComposition(rop) != QPainter::CompositionMode_SourceOver;
}

std::optional<QImage> MaskSide(std::uint8_t code, const QImage& source) {
    constexpr std::uint8_t Blackness = 0x00, DstCopy = 0xAA, SrcCopy = 0xCC, Whiteness = 0xFF;
    switch (code) {
        case SrcCopy:
            return source;
        case Blackness:
        case Whiteness: {
            QImage filled(source.size(), QImage::Format_RGB32);
            filled.fill(code == Whiteness ? Qt::white : Qt::black);
            return filled;
        }
        case DstCopy:
            return QImage();
        default:
            return std::nullopt;
    }
}

}  // namespace pixaro::metafile
