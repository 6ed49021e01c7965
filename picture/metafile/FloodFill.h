#pragma once

#include <cstddef>

#include <QImage>
#include <QPoint>
#include <QRegion>

namespace pixaro::metafile {

// The pixels a flood fill from `start` reaches, moving up, down, left and right within
// `within`: every pixel not of `colour` (it is the border), or with `surface` every pixel of
// `colour`. Empty when the start pixel itself stops the fill, or when the fill would look at
// more pixels than `budget` still allows; what it looks at is taken from the budget.
QRegion FloodRegion(const QImage& image, QPoint start, QRgb colour, bool surface,
                    const QRegion& within, std::size_t& budget);

}  // namespace pixaro::metafile
