#pragma once

#include <cstdint>

#include <QImage>

#include "picture/Graphic.h"

namespace pixaro {

// Device-independent bitmaps inside other pictures, under the damage rules of bitmap files
// (see Bmp.cpp) except for the file header's own fields. `info` is the bitmap's header
// followed by its masks and colour table, `bits` its pixel data. Bitmaps of more than
// `maxPixels` pixels are damaged too. Throws pixaro::Error.
QImage DecodeDib(ByteSpan info, ByteSpan bits, std::int64_t maxPixels);

// The same for a packed bitmap: the info directly followed by the bits.
QImage DecodePackedDib(ByteSpan packed, std::int64_t maxPixels);

}  // namespace pixaro
