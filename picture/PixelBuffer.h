#pragma once

#include <QImage>

namespace pixaro {

// Pixel memory for full-size pictures. First-touch page faults of a fresh block of tens of
// megabytes cost more than decoding into it, so the block of a dropped picture is kept as
// one spare and handed to the next picture that fits in it. Fresh large blocks are 2 MiB
// aligned and asked for huge pages. The image's memory goes back to the spare slot when
// its last copy is gone. Pixels are left as they were: the caller writes every one.
// Throws pixaro::Error when the memory cannot be had.
// `format` is a 32-bit format.
QImage AllocatePixels(int width, int height, QImage::Format format);

// The same with every byte 0 (transparent black). Its pages are not touched here (fresh
// ones are zero already, recycled ones are handed back), so pages a picture never writes
// cost nothing.
QImage AllocateClearedPixels(int width, int height, QImage::Format format);

// Frees the spare block (for measurements and for callers that want the memory back).
void DropSparePixels();

}  // namespace pixaro
