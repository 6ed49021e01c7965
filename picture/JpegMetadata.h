#pragma once

#include <memory>

#include <jpeglib.h>

#include "picture/ColourProfile.h"
#include "picture/Orientation.h"

namespace pixaro {

// What a JPEG's header tells beyond its size: how the picture stands and its colours.
struct JpegMetadata {
    Orientation orientation = Orientation::Upright;
    std::shared_ptr<const SrgbConversion> colours;  // null: shown as it is
};

// Asks libjpeg to keep the APP1 (EXIF) and APP2 (ICC) markers while it reads the header.
// Call before jpeg_read_header, under the decompressor's error guard.
void KeepMetadataMarkers(jpeg_decompress_struct& info);

// Reads the kept markers after jpeg_read_header. Damaged metadata counts as absent.
JpegMetadata ReadMetadata(const jpeg_decompress_struct& info);

// The pixels libjpeg hands over for the header's colour space.
DecodedPixels DecodedPixelsOf(const jpeg_decompress_struct& info);

}  // namespace pixaro
