// EXIF orientation: read from the TIFF structure inside APP1, applied while drawing.
#include "picture/Orientation.h"

#include <QPainter>
#include <QTransform>
#include <array>
#include <cstring>
#include <optional>

#include "picture/RasterGraphic.h"

namespace pixaro {

namespace {

constexpr std::array<std::uint8_t, 6> ExifSignature = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;
constexpr std::size_t IfdEntrySize = 12;

// Reads of the TIFF block in its own byte order; nothing outside the block is read.
class TiffReader {
  public:
    explicit TiffReader(ByteSpan tiff) : tiff_(tiff) {}

    bool ReadByteOrder() {
        if (tiff_.size() < 8) return false;
        if (tiff_[0] == 'I' && tiff_[1] == 'I') {
            bigEndian_ = false;
        } else if (tiff_[0] == 'M' && tiff_[1] == 'M') {
            bigEndian_ = true;
        } else {
            return false;
        }
        return U16(2) == 42;
    }
    std::optional<std::uint16_t> U16(std::size_t at) const {
        if (at > tiff_.size() || tiff_.size() - at < 2) return std::nullopt;
        const std::uint8_t* p = tiff_.data() + at;
        return static_cast<std::uint16_t>(bigEndian_ ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
    }
    std::optional<std::uint32_t> U32(std::size_t at) const {
        const auto high = U16(bigEndian_ ? at : at + 2);
        const auto low = U16(bigEndian_ ? at + 2 : at);
        if (!high || !low) return std::nullopt;
        return std::uint32_t{*high} << 16 | *low;
    }

  private:
    ByteSpan tiff_;
    bool bigEndian_ = false;
};

std::optional<std::uint16_t> FindOrientationValue(const TiffReader& tiff) {
    const auto firstIfd = tiff.U32(4);
    if (!firstIfd) return std::nullopt;
    const auto count = tiff.U16(*firstIfd);
    if (!count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t entry = std::size_t{*firstIfd} + 2 + i * IfdEntrySize;
        const auto tag = tiff.U16(entry);
        if (!tag) return std::nullopt;
        if (*tag != OrientationTag) continue;
        if (tiff.U16(entry + 2) != ShortType || tiff.U32(entry + 4) != 1u) return std::nullopt;
        return tiff.U16(entry + 8);
    }
    return std::nullopt;
}

// Maps the stored picture, centred on the origin, onto the upright one.
QTransform TurnFor(Orientation orientation) {
    switch (orientation) {
        case Orientation::Upright:
            return {};
        case Orientation::Mirrored:
            return QTransform(-1, 0, 0, 1, 0, 0);
        case Orientation::UpsideDown:
            return QTransform(-1, 0, 0, -1, 0, 0);
        case Orientation::Flipped:
            return QTransform(1, 0, 0, -1, 0, 0);
        case Orientation::Transposed:
            return QTransform(0, 1, 1, 0, 0, 0);
        case Orientation::TurnedRight:
            return QTransform(0, 1, -1, 0, 0, 0);
        case Orientation::Transversed:
            return QTransform(0, -1, -1, 0, 0, 0);
        case Orientation::TurnedLeft:
            return QTransform(0, -1, 1, 0, 0, 0);
    }
    return {};
}

}  // namespace

Orientation ExifOrientation(ByteSpan app1) {
    if (app1.size() < ExifSignature.size() ||
        std::memcmp(app1.data(), ExifSignature.data(), ExifSignature.size()) != 0)
        return Orientation::Upright;
    TiffReader tiff(app1.subspan(ExifSignature.size()));
    if (!tiff.ReadByteOrder()) return Orientation::Upright;
    const auto value = FindOrientationValue(tiff);
    if (!value || *value < 1 || *value > 8) return Orientation::Upright;
    return static_cast<Orientation>(*value);
}

bool SwapsSides(Orientation orientation) {
    return static_cast<int>(orientation) >= static_cast<int>(Orientation::Transposed);
}

QSize ShownSize(QSize stored, Orientation orientation) {
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

void DrawOriented(QPainter& painter, const QRect& target, const QImage& pixels,
                  Orientation orientation) {
    if (orientation == Orientation::Upright) return DrawStretched(painter, target, pixels);
    if (target.isEmpty() || pixels.isNull()) return;
    const QSizeF stored = ShownSize(target.size(), orientation);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.translate(QRectF(target).center());
    painter.setTransform(TurnFor(orientation), true);
    painter.drawImage(QRectF(QPointF(-stored.width() / 2, -stored.height() / 2), stored), pixels);
    painter.restore();
}

}  // namespace pixaro
