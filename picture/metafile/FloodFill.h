#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

namespace pixaro::metafile {

// The pixels a flood fill from `start` reaches, moving up, down, left and right within
// `within`: every pixel not of `colour` (it is the border), or with `surface` every pixel of
// `colour`. Empty when the start pixel itself stops the fill.
QRegion FloodRegion(const QImage& image, QPoint start, QRgb colour, bool surface,
                    const QRegion& within);

}  // namespace pixaro::metafile
