#pragma once

#include <QImage>

#include "picture/ByteView.h"

namespace pixaro::metafile {

// Bitmaps with more pixels than this are skipped, whatever their kind: a metafile's bitmap
// never costs more memory than the preview needs many times over.
inline constexpr long long MaxBitmapPixels = 1LL << 24;

// Decodes a device-independent bitmap with the bitmap file decoder: `info` holds the header
// and colour table, `bits` the pixel rows. Returns a null image when the bitmap is damaged or
// too large, so that only its record is skipped.
QImage DecodeDib(const ByteView& info, const ByteView& bits);

// The same for a packed DIB, the info followed directly by the bits.
QImage DecodePackedDib(const ByteView& packed);

// Whether a monochrome mask's pixel is set (white); pixels outside it are clear.
bool MaskSet(const QImage& mask, QPoint at);

// The source with the pixels its monochrome mask clears made transparent; the mask's pixel
// `maskOrigin` lies on the source's `sourceOrigin`. `keepSet` keeps the set (white) ones.
QImage Masked(const QImage& source, const QImage& mask, QPoint sourceOrigin, QPoint maskOrigin,
              bool keepSet);

// The image with the alpha of a 32-bit uncompressed DIB (`info` and `bits`), which the bitmap
// decoder leaves out; the image as it is for any other DIB.
QImage WithDibAlpha(const QImage& image, const ByteView& info, const ByteView& bits);

// The image faded to `alpha` (0 to 255) of its opacity.
QImage WithConstantAlpha(QImage image, int alpha);

// The image with the pixels of the colour `transparent` made transparent.
QImage WithoutColour(const QImage& image, QRgb transparent);

}  // namespace pixaro::metafile
