#pragma once

#include <QImage>
#include <QSize>

#include "picture/Graphic.h"

class QPainter;
class QRect;

namespace pixaro {

// How a camera's stored pixels are turned to stand upright: the eight values of the EXIF
// orientation tag. Upright (1) is also what a missing or damaged tag means.
enum class Orientation : std::uint8_t {
    Upright = 1,
    Mirrored = 2,
    UpsideDown = 3,
    Flipped = 4,
    Transposed = 5,
    TurnedRight = 6,
    Transversed = 7,
    TurnedLeft = 8,
};

// The orientation tag of a JPEG's EXIF block: the payload of an APP1 marker, starting
// with "Exif\0\0". Anything else, or a block that is damaged where the tag is read, is
// Upright.
Orientation ExifOrientation(ByteSpan app1);

// True when the orientation turns the picture by a quarter, so width and height trade.
bool SwapsSides(Orientation orientation);

// The size a picture of `stored` size shows once turned upright.
QSize ShownSize(QSize stored, Orientation orientation);

// Draws stored pixels turned upright and stretched into `target` (the shown size's box),
// with the same plain stretch as upright pixels. The turn is done while drawing, so it
// costs no turned copy of the pixels.
void DrawOriented(QPainter& painter, const QRect& target, const QImage& pixels,
                  Orientation orientation);

}  // namespace pixaro
