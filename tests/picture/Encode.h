#pragma once

#include <QImage>
#include <vector>

#include "picture/Graphic.h"

namespace pixaro::test {

// How a test JPEG samples its colour: half resolution on both axes, or full.
enum class Chroma { Half, Full };

// A JPEG of `image` written by libjpeg (RGB, 4:2:0 unless told), baseline or progressive.
Bytes EncodeJpeg(const QImage& image, bool progressive, int quality = 90,
                 Chroma chroma = Chroma::Half);

// Rewrites the size in the baseline frame header (forged headers).
void SetJpegFrameSize(Bytes& file, int width, int height);

// One GIF image placed on a logical screen. `pixels` holds width × height colour indices.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<std::uint8_t> pixels;
};

// A GIF89a with a 256-entry global colour map (index i is grey level i unless `colours`
// gives RGB triples), optional transparent index (-1: none) and the given images in order.
Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames,
                int transparentIndex = -1, const std::vector<std::uint8_t>& colours = {});

// A picture that compresses like a photograph: smooth gradients with fine noise.
QImage PhotoLikeImage(int width, int height);

}  // namespace pixaro::test
