#pragma once

#include <memory>

#include <QImage>

#include "picture/Graphic.h"

namespace pixaro {

// What the decoded pixels hold before they are shown.
enum class DecodedPixels {
    Rgb32,         // Format_RGB32 in the picture's own RGB space
    Grey32,        // Format_RGB32 with red, green and blue equal, in the picture's grey space
    InvertedCmyk,  // four bytes C, M, Y, K a pixel, 0 = full ink, as Adobe writes them
};

// Turns pixels described by an embedded ICC profile into sRGB ones for the screen and the
// printer. Little CMS does it: the toolkit's colour spaces take RGB matrix profiles only,
// while pictures also come with CMYK press profiles, grey profiles and lookup tables.
class SrgbConversion {
  public:
    // Null when there is nothing to do or nothing to trust: no profile, a damaged one, one
    // that does not suit the pixels, or one that already gives sRGB.
    static std::shared_ptr<const SrgbConversion> For(ByteSpan profile, DecodedPixels pixels);

    // Converts in place, leaving Format_RGB32 pixels. A large picture is shared among
    // the processors.
    void Apply(QImage& image) const;

    ~SrgbConversion();
    SrgbConversion(const SrgbConversion&) = delete;
    SrgbConversion& operator=(const SrgbConversion&) = delete;

  private:
    static std::shared_ptr<const SrgbConversion> Make(ByteSpan profile, DecodedPixels pixels);
    explicit SrgbConversion(void* transform) : transform_(transform) {}

    void* transform_;  // a cmsHTRANSFORM
};

// Converts `image` (Format_RGB32) when a conversion is given; a null one costs nothing.
void ConvertToSrgb(QImage& image, const std::shared_ptr<const SrgbConversion>& conversion);

}  // namespace pixaro
