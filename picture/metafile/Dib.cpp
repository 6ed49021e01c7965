#include "picture/metafile/Dib.h"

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

}  // namespace pixaro::metafile
