// Embedded ICC profiles converted to sRGB with Little CMS.
#include "picture/ColourProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace pixaro {

namespace {

// Grey pixels of Format_RGB32 carry their level in every colour byte; the first is read.
constexpr cmsUInt32Number GreyInRgb32 =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
// Below this many pixels a second thread costs more than it saves.
constexpr qsizetype SharedFromPixels = qsizetype{1} << 20;
constexpr unsigned MaxThreads = 4;

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

cmsHTRANSFORM Transform(void* transform) { return static_cast<cmsHTRANSFORM>(transform); }

// The input format for a profile of `space` over `pixels`; 0 when they do not go together.
// `space` is the header's raw value: a damaged profile may hold one no enumerator names.
cmsUInt32Number InputFormat(cmsUInt32Number space, DecodedPixels pixels) {
    switch (pixels) {
        case DecodedPixels::Rgb32:
            return space == cmsSigRgbData ? TYPE_BGRA_8 : 0;
        case DecodedPixels::Grey32:
            return space == cmsSigGrayData ? GreyInRgb32 : 0;
        case DecodedPixels::InvertedCmyk:
            return space == cmsSigCmykData ? TYPE_CMYK_8_REV : 0;
    }
    return 0;
}

// Every level of each channel on a grid, as Format_RGB32 pixels.
std::vector<QRgb> SampleGrid(cmsUInt32Number format) {
    std::vector<QRgb> samples;
    if (format == GreyInRgb32) {
        for (int level = 0; level < 256; ++level) samples.push_back(qRgb(level, level, level));
        return samples;
    }
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) samples.push_back(qRgb(r, g, b));
    return samples;
}

// A profile that gives sRGB within a level (an sRGB profile under any of its names) is
// left alone, so such pictures cost no conversion.
bool GivesSrgb(cmsHTRANSFORM transform, cmsUInt32Number format) {
    if (format == TYPE_CMYK_8_REV) return false;
    const std::vector<QRgb> samples = SampleGrid(format);
    std::vector<QRgb> converted = samples;
    cmsDoTransform(transform, samples.data(), converted.data(),
                   static_cast<cmsUInt32Number>(samples.size()));
    return std::equal(samples.begin(), samples.end(), converted.begin(), [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
               std::abs(qBlue(a) - qBlue(b)) <= 1;
    });
}

struct Rows {
    uchar* bits;
    int width;
    qsizetype stride;
};

void ConvertRows(cmsHTRANSFORM transform, Rows rows, int first, int end) {
    uchar* const from = rows.bits + first * rows.stride;
    const auto stride = static_cast<cmsUInt32Number>(rows.stride);
    cmsDoTransformLineStride(transform, from, from, static_cast<cmsUInt32Number>(rows.width),
                             static_cast<cmsUInt32Number>(end - first), stride, stride, 0, 0);
    // The fourth byte held the black ink of CMYK pixels; Format_RGB32 wants it opaque.
    if (cmsGetTransformInputFormat(transform) != TYPE_CMYK_8_REV) return;
    for (int y = first; y < end; ++y) {
        uchar* pixel = rows.bits + y * rows.stride + 3;
        for (int x = 0; x < rows.width; ++x, pixel += 4) *pixel = 0xFF;
    }
}

// Pictures of one catalogue mostly come from one camera or scanner with one profile, and a
// transform costs far more to make than a small picture does to decode: the last few made are
// kept, keyed by the profile's bytes and the pixels they are for.
class RecentConversions {
  public:
    template <typename Make>
    std::shared_ptr<const SrgbConversion> Find(ByteSpan profile, DecodedPixels pixels, Make make) {
        {
            const std::lock_guard lock(mutex_);
            const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) {
                return kept.pixels == pixels && std::equal(kept.profile.begin(), kept.profile.end(),
                                                           profile.begin(), profile.end());
            });
            if (found != kept_.end()) return found->conversion;
        }
        std::shared_ptr<const SrgbConversion> made = make();
        const std::lock_guard lock(mutex_);
        if (kept_.size() == Kept::Most) kept_.pop_back();
        kept_.insert(kept_.begin(), {Bytes(profile.begin(), profile.end()), pixels, made});
        return made;
    }

  private:
    struct Kept {
        static constexpr std::size_t Most = 4;
        Bytes profile;
        DecodedPixels pixels;
        std::shared_ptr<const SrgbConversion> conversion;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

}  // namespace

std::shared_ptr<const SrgbConversion> SrgbConversion::For(ByteSpan profile, DecodedPixels pixels) {
    if (profile.empty()) return nullptr;
    static RecentConversions recent;
    return recent.Find(profile, pixels, [&] { return Make(profile, pixels); });
}

std::shared_ptr<const SrgbConversion> SrgbConversion::Make(ByteSpan profile, DecodedPixels pixels) {
    const Profile source(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!source) return nullptr;
    const cmsUInt32Number format =
        InputFormat(static_cast<cmsUInt32Number>(cmsGetColorSpace(source.get())), pixels);
    if (format == 0) return nullptr;
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) return nullptr;
    // The colours the numbers stand for: a press's gamut lies almost wholly inside sRGB, and
    // its perceptual table would move colours that sRGB shows as they are.
    cmsHTRANSFORM transform = cmsCreateTransform(source.get(), format, srgb.get(), TYPE_BGRA_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!transform) return nullptr;
    std::shared_ptr<const SrgbConversion> conversion(new SrgbConversion(transform));
    if (GivesSrgb(transform, format)) return nullptr;
    return conversion;
}

SrgbConversion::~SrgbConversion() { cmsDeleteTransform(Transform(transform_)); }

void SrgbConversion::Apply(QImage& image) const {
    if (image.isNull()) return;
    // Taken once before any thread starts: bits() detaches, which no two threads may do.
    uchar* const bits = image.bits();
    const Rows rows{bits, image.width(), image.bytesPerLine()};
    const int height = image.height();
    const qsizetype pixels = qsizetype{image.width()} * height;
    const unsigned threads = pixels < SharedFromPixels
                                 ? 1
                                 : std::clamp(std::thread::hardware_concurrency(), 1u,
                                              std::min(MaxThreads, static_cast<unsigned>(height)));
    const auto rowOf = [&](unsigned part) {
        return static_cast<int>(qsizetype{height} * part / threads);
    };
    const cmsHTRANSFORM transform = Transform(transform_);
    std::vector<std::thread> helpers;
    for (unsigned part = 1; part < threads; ++part)
        helpers.emplace_back(ConvertRows, transform, rows, rowOf(part), rowOf(part + 1));
    ConvertRows(transform, rows, 0, rowOf(1));
    for (std::thread& helper : helpers) helper.join();
}

void ConvertToSrgb(QImage& image, const std::shared_ptr<const SrgbConversion>& conversion) {
    if (conversion) conversion->Apply(image);
}

}  // namespace pixaro
