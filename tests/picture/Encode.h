#pragma once

#include <QImage>
#include <array>
#include <vector>

#include "picture/Graphic.h"

namespace pixaro::test {

// How a test JPEG samples its colour: half resolution on both axes (4:2:0), across only
// (4:2:2), or full (4:4:4).
enum class Chroma { Half, HalfAcross, Full };

// One scan of a progressive JPEG: the components it carries (indices), its band of
// coefficients and its successive approximation bits.
struct JpegScan {
    std::vector<int> components;
    int ss = 0;
    int se = 0;
    int ah = 0;
    int al = 0;
};

struct JpegOptions {
    bool progressive = false;
    int quality = 90;
    Chroma chroma = Chroma::Half;
    int restartInterval = 0;           // in MCUs; 0: none
    bool arithmetic = false;           // arithmetic coding in place of Huffman codes
    std::vector<JpegScan> scans = {};  // of a progressive file; empty: libjpeg's own progression
};

// A JPEG of `image` written by libjpeg (RGB; grey for Format_Grayscale8).
Bytes EncodeJpeg(const QImage& image, const JpegOptions& options);
Bytes EncodeJpeg(const QImage& image, bool progressive, int quality = 90,
                 Chroma chroma = Chroma::Half);

// A JPEG of inverted CMYK samples (0 = full ink, four bytes a pixel, rows without
// padding), with the Adobe marker libjpeg writes for CMYK.
Bytes EncodeInvertedCmykJpeg(const std::vector<std::uint8_t>& cmyk, int width, int height,
                             int quality = 95);

// The JPEG with a marker FF `code` carrying `payload` put right after its start of image,
// before any marker already there.
Bytes InsertJpegMarker(Bytes jpeg, std::uint8_t code, const Bytes& payload);

// An EXIF block (the payload of APP1) whose first directory holds the orientation tag with
// `value`, in Intel or Motorola byte order.
Bytes ExifWithOrientation(int value, bool bigEndian);

// One ICC chunk (the payload of APP2): bytes [begin, end) of `profile` as chunk `number`
// of `count`.
Bytes IccChunk(const Bytes& profile, int number, int count, std::size_t begin, std::size_t end);

// A 24-bit bitmap with a version 5 header. With a profile, the header names it embedded
// ("MBED") and it follows the pixels; `csType` overrides the colour space field.
Bytes EncodeBmpV5(const QImage& image, const Bytes& profile, std::uint32_t csType = 0);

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

// Pictures for orientation tests: grey, with a square of a quarter of the shorter side in
// three stored corners, red at the top-left, green at the top-right, blue at the bottom-left.
inline const QRgb MarkerRed = qRgb(230, 20, 20);
inline const QRgb MarkerGreen = qRgb(20, 200, 20);
inline const QRgb MarkerBlue = qRgb(20, 20, 230);
inline const QRgb MarkerGrey = qRgb(128, 128, 128);
QImage CornerMarkedPicture(QSize stored);

// The colours that show at the top-left, top-right, bottom-left and bottom-right corners of
// that picture turned upright for an EXIF orientation, as the EXIF standard describes them.
std::array<QRgb, 4> ShownCorners(int orientation);

// The colour 4 pixels inside corner `corner` (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right) of `area` of `image`.
QRgb CornerColour(const QImage& image, const QRect& area, int corner);

// Whether two colours are within `tolerance` levels in every channel (JPEG stays within a
// few levels on flat blocks of colour).
bool NearColour(QRgb a, QRgb b, int tolerance = 12);

// The corner picture as a JPEG tagged with the orientation.
Bytes OrientedJpeg(QSize stored, int orientation);

// A picture that compresses like a photograph: smooth gradients with fine noise.
QImage PhotoLikeImage(int width, int height);

}  // namespace pixaro::test
