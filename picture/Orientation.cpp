// EXIF orientation: read from the TIFF structure inside APP1, applied while drawing.
#include "picture/Orientation.h"

#include <QPainter>
#include <QTransform>
#include <array>
#include <cstring>
#include <optional>

#include "picture/ByteView.h"
#include "picture/RasterGraphic.h"

namespace pixaro {

namespace {

constexpr std::array<std::uint8_t, 6> ExifSignature = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t OrientationTag = 0x0112;
constexpr std::uint16_t ShortType = 3;
constexpr std::size_t IfdEntrySize = 12;
constexpr std::uint16_t TiffMagic = 42;

// The TIFF block read in the byte order its header names; none when the header is no TIFF
// header.
std::optional<ByteView> TiffView(ByteSpan tiff) {
    if (tiff.size() < 8) return std::nullopt;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
    const ByteView view(tiff, little ? ByteOrder::LittleEndian : ByteOrder::BigEndian);
    if (view.U16(2) != TiffMagic) return std::nullopt;
    return view;
}

// The value of the first directory's orientation tag; none where the tag is missing, not a
// single short, or any read would leave the block.
std::optional<std::uint16_t> FindOrientationValue(const ByteView& tiff) {
    try {
        const std::size_t firstIfd = tiff.U32(4);
        const std::uint16_t count = tiff.U16(firstIfd);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = firstIfd + 2 + i * IfdEntrySize;
            if (tiff.U16(entry) != OrientationTag) continue;
            if (tiff.U16(entry + 2) != ShortType || tiff.U32(entry + 4) != 1u) return std::nullopt;
            return tiff.U16(entry + 8);
        }
    } catch (const OutOfBounds&) {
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
    const std::optional<ByteView> tiff = TiffView(app1.subspan(ExifSignature.size()));
    if (!tiff) return Orientation::Upright;
    const auto value = FindOrientationValue(*tiff);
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
    if (target.isEmpty()) return;
    const QSizeF stored = ShownSize(target.size(), orientation);
    painter.save();
    painter.translate(QRectF(target).center());
    painter.setTransform(TurnFor(orientation), true);
    DrawStretched(painter, QRectF(QPointF(-stored.width() / 2, -stored.height() / 2), stored),
                  pixels);
    painter.restore();
}

}  // namespace pixaro
