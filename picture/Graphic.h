#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class QRect;

namespace pixaro {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// A loaded picture of one of the four types. It knows its natural size before it is
// drawn and draws itself stretched into a target rectangle: raster pictures with a plain
// stretch (no smoothing) leaving transparent pixels undrawn, metafiles as vector drawing.
// Drawing may throw pixaro::Error (a JPEG damaged after its header).
class Graphic {
  public:
    virtual ~Graphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(QPainter& painter, const QRect& target) const = 0;
    // Reads what of the file the draws so far have left unread, so that every warning of
    // the file (DecodeWarnings.h) is met once. Most types read their file whole on loading.
    virtual void ReadWhole() const {}
};

// The decoders. Each takes the whole file and throws pixaro::Error with the message
// the user sees when the file is not a valid picture of its type.
std::unique_ptr<Graphic> DecodeJpeg(Bytes file);
std::unique_ptr<Graphic> DecodeGif(Bytes file);
std::unique_ptr<Graphic> DecodeBmp(Bytes file);
std::unique_ptr<Graphic> DecodeMetafile(Bytes file);

// Pictures whose header declares more pixels than this are refused before any pixel
// memory is allocated. The fuzz build sets a smaller budget: only touching a gigabyte of
// pixels takes longer than a fuzz input may, and the same code runs below it.
#ifdef PIXARO_MAX_PICTURE_PIXELS
inline constexpr std::int64_t MaxPicturePixels = PIXARO_MAX_PICTURE_PIXELS;
#else
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 28;
#endif
// Throws messages::PictureTooLarge when w × h exceeds MaxPicturePixels.
void CheckPictureSize(std::int64_t width, std::int64_t height);

}  // namespace pixaro
