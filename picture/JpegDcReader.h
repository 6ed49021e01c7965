#pragma once

#include <QImage>

#include "picture/Graphic.h"

namespace pixaro {

// How a JPEG's components become colours, as libjpeg tells from its header.
enum class JpegColours { Grey, YCbCr, Rgb };

// Whether a DC coefficient whose `missingBits` lowest bits are still unknown, dequantised by
// `step`, puts its block's mean within a couple of levels: close enough for a picture drawn
// at one pixel per block.
bool DcPreciseEnough(int missingBits, int step);

// A progressive, Huffman-coded 8-bit JPEG of one or three components at one pixel per 8 × 8
// block ((width / 8) × (height / 8), rounded up) in Format_RGB32, from its first scans: each
// block's mean from its DC coefficient; for colour stored at a lower resolution, whose blocks
// cover several pixels, the mean of each one's part of the block, which the first bits of
// its AC coefficients add. Reading stops once those are precise enough; the entropy data of
// the other scans (the luminance's detail, last bits) is skipped unread.
// Returns a null image for anything it does not handle and for anything damaged, so that
// libjpeg decides about such a file and reports its faults itself.
QImage ReadJpegDcPicture(const Bytes& file, JpegColours colours);

}  // namespace pixaro
