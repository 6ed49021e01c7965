#pragma once

#include "picture/Graphic.h"

namespace pixaro {

// How a JPEG file is coded and what its header asks of the decoder beyond the coding: enough
// to tell whether another JPEG reader shows the file as the viewer shows it.
struct JpegCoding {
    bool arithmetic = false;  // arithmetic in place of Huffman codes
    bool progressive = false;
    int precision = 8;  // bits a sample
    // Three components in YCbCr, or one grey one; not RGB, CMYK or YCCK.
    bool colourOrGrey = true;
    bool upright = true;           // no EXIF orientation that turns the picture
    bool convertsColours = false;  // an embedded profile the viewer brings to sRGB
};

// Reads the header of a JPEG file. Throws pixaro::Error as DecodeJpeg does for a header it
// cannot read.
JpegCoding ReadJpegCoding(ByteSpan file);

}  // namespace pixaro
