#pragma once

#include <cstddef>

#include <QRectF>

#include "picture/Graphic.h"

namespace pixaro::metafile {

enum class Format { PlaceableWmf, Emf };

// What the header says: the format, the natural size in pixels and what playing needs.
struct Header {
    Format format = Format::PlaceableWmf;
    int width = 0;
    int height = 0;
    // Placeable WMF: the bounding box in logical units. EMF: the frame in pixels of the
    // reference device.
    QRectF box;
    // EMF: reference device pixels per millimetre, for the fixed map modes.
    double devicePerMmX = 1;
    double devicePerMmY = 1;
    // Where the first record after the header starts.
    std::size_t firstRecord = 0;
};

// Throws pixaro::Error (messages::InvalidMetafile) unless the bytes start with a valid
// placeable WMF header or EMF header.
Header ReadHeader(const Bytes& file);

// Tells whoever listens (DecodeWarnings.h) when the file is shorter than its header declares
// or its records end before the end record: the drawing stops where they end.
void ReportCutShort(const Bytes& file, const Header& header);

}  // namespace pixaro::metafile
