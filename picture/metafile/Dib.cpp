#include "picture/metafile/Dib.h"

#include <QPainter>

#include "base/Error.h"
#include "picture/Bmp.h"

namespace pixaro::metafile {

QImage DecodeDib(const ByteView& info, const ByteView& bits) {
    try {
        return pixaro::DecodeDib(info.Span(), bits.Span(), MaxBitmapPixels);
    } catch (const Error&) {
        return {};
    }
}

QImage DecodePackedDib(const ByteView& packed) {
    try {
        return pixaro::DecodePackedDib(packed.Span(), MaxBitmapPixels);
    } catch (const Error&) {
        return {};
    }
}

bool MaskSet(const QImage& mask, QPoint at) {
    return mask.valid(at) && qGray(mask.pixel(at)) >= 128;
}

QImage Masked(const QImage& source, const QImage& mask, QPoint sourceOrigin, QPoint maskOrigin,
              bool keepSet) {
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    const QPoint shift = maskOrigin - sourceOrigin;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (MaskSet(mask, QPoint(x, y) + shift) != keepSet) line[x] = 0;
    }
    return result;
}

QImage WithDibAlpha(const QImage& image, const ByteView& info, const ByteView& bits) {
    if (info.Size() < 16 || info.U16(14) != 32 || info.U32(16) != 0) return image;
    const std::size_t width = static_cast<std::size_t>(image.width());
    if (!bits.Has(0, width * 4 * static_cast<std::size_t>(image.height()))) return image;
    const bool bottomUp = info.I32(8) > 0;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        const std::size_t row = static_cast<std::size_t>(bottomUp ? result.height() - 1 - y : y);
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = (row * width + x) * 4;
            line[x] = qRgba(bits.U8(at + 2), bits.U8(at + 1), bits.U8(at), bits.U8(at + 3));
        }
    }
    return result;
}

QImage WithConstantAlpha(QImage image, int alpha) {
    if (alpha >= 255) return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(0, 0, image);
    return faded;
}

QImage WithoutColour(const QImage& image, QRgb transparent) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF)) line[x] = 0;
    }
    return result;
}

}  // namespace pixaro::metafile
