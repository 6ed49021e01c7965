/*
 * Scores how closely one picture matches another as ink, edge and tone figures, and finds the box
 * around a picture's non-white pixels. AlignedAgreement reduces both images to grey planes,
 * derives 0/1 masks from them and searches for the small offset at which the ink masks overlap
 * best. That offset must come first, because the ink, edge and tone scores are all taken at it.
 * Nothing is kept between calls; each step returns a new plane.
 */
#include "tests/harness/Agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pixaro::test {

namespace {

constexpr int InkLevel = 200;  // grey below this is ink
constexpr int EdgeLevel = 96;  // Sobel magnitude above this is an edge
constexpr int MaxShift = 2;

// Rows are stored one after another without padding. At checks no bounds, so callers clip
// coordinates first.
struct Plane {
    int width = 0, height = 0;
    std::vector<std::uint8_t> values;
    std::uint8_t At(int x, int y) const {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint8_t& At(int x, int y) {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// All values start at zero, so the mask builders need to write just the set pixels.
Plane Blank(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
}

Plane GreyOf(const QImage& image) {
    // The conversion guarantees 32 bits per pixel, which the cast of each scan line to QRgb relies
    // on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Plane grey = Blank(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            grey.At(x, y) = static_cast<std::uint8_t>(qGray(line[x]));
    }
    return grey;
}

Plane InkOf(const Plane& grey) {
    Plane ink = Blank(grey.width, grey.height);
    for (std::size_t i = 0; i < grey.values.size(); ++i) ink.values[i] = grey.values[i] < InkLevel;
    return ink;
}

Plane EdgesOf(const Plane& grey) {
    Plane edges = Blank(grey.width, grey.height);
    // The outermost pixels lack a full 3 x 3 neighbourhood and stay 0, so a picture under three
    // pixels wide or high has no edges.
    for (int y = 1; y + 1 < grey.height; ++y)
        for (int x = 1; x + 1 < grey.width; ++x) {
            const auto g = [&](int dx, int dy) {
                return static_cast<int>(grey.At(x + dx, y + dy));
            };
            const int gx = g(1, -1) + 2 * g(1, 0) + g(1, 1) - g(-1, -1) - 2 * g(-1, 0) - g(-1, 1);
            const int gy = g(-1, 1) + 2 * g(0, 1) + g(1, 1) - g(-1, -1) - 2 * g(0, -1) - g(1, -1);
            // The factor 4 is the sum of the kernel's weights on one side: a straight vertical
            // step of 97 grey levels gives 388, above 384, while a step of 96 does not count.
            edges.At(x, y) = std::abs(gx) + std::abs(gy) > 4 * EdgeLevel;
        }
    return edges;
}

// Every set pixel grown by `radius` in each direction (a square).
Plane Dilated(const Plane& mask, int radius) {
    // Growing along rows and then columns gives the full square: with radius 1 a lone pixel
    // becomes 3 x 1, then 3 x 3. Separate planes keep newly set pixels from growing again within a
    // pass.
    Plane across = Blank(mask.width, mask.height), result = Blank(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y))
                for (int d = std::max(0, x - radius); d <= std::min(mask.width - 1, x + radius);
                     ++d)
                    across.At(d, y) = 1;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (across.At(x, y))
                for (int d = std::max(0, y - radius); d <= std::min(mask.height - 1, y + radius);
                     ++d)
                    result.At(x, d) = 1;
    return result;
}

Plane Blurred(const Plane& grey) {
    Plane result = Blank(grey.width, grey.height);
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x) {
            int sum = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= grey.width || py >= grey.height) continue;
                    sum += grey.At(px, py);
                    ++count;
                }
            // Dividing by the neighbours actually inside keeps borders from darkening: 4 in a
            // corner, 9 in the interior. The pixel itself always counts, so the divisor is never
            // zero.
            result.At(x, y) = static_cast<std::uint8_t>(sum / count);
        }
    return result;
}

// Share of `mask`'s pixels that `other`, moved by `shift`, covers. Empty masks agree fully.
double Covered(const Plane& mask, const Plane& other, QPoint shift) {
    long long set = 0, hit = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.At(x, y)) continue;
            ++set;
            // A positive shift means the mask's content lies further right or down than the
            // other's: with shift 1, mask column 11 is compared with column 10. Pixels that land
            // outside the other plane count as misses.
            const int ox = x - shift.x(), oy = y - shift.y();
            if (ox >= 0 && oy >= 0 && ox < other.width && oy < other.height && other.At(ox, oy))
                ++hit;
        }
    return set ? static_cast<double>(hit) / static_cast<double>(set) : 1.0;
}

// The harmonic mean stays low unless both shares are high. A blank mask against a non-blank one
// gives 1 and 0, hence 0.
double F1(double precision, double recall) {
    return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
}

// Tries all 25 offsets on undilated masks, since dilation would let neighbouring offsets score
// alike. Two blank masks tie everywhere, and the penalty then selects no shift.
QPoint BestShift(const Plane& ours, const Plane& reference) {
    QPoint best;
    double bestScore = -1;
    for (int dy = -MaxShift; dy <= MaxShift; ++dy)
        for (int dx = -MaxShift; dx <= MaxShift; ++dx) {
            const QPoint shift(dx, dy);
            const double score =
                F1(Covered(ours, reference, shift), Covered(reference, ours, -shift)) -
                1e-6 * (std::abs(dx) + std::abs(dy));  // the smaller shift when equal
            if (score > bestScore) {
                bestScore = score;
                best = shift;
            }
        }
    return best;
}

}  // namespace

Agreement AlignedAgreement(const QImage& ours, const QImage& reference) {
    const Plane greyOurs = GreyOf(ours), greyReference = GreyOf(reference);
    const Plane inkOurs = InkOf(greyOurs), inkReference = InkOf(greyReference);
    Agreement result;
    result.shift = BestShift(inkOurs, inkReference);
    const QPoint shift = result.shift;
    // Just the covering mask is dilated, so ink one pixel off still counts while the share is
    // taken over the original pixels. The reverse comparison needs the negated shift.
    result.inkPrecision = Covered(inkOurs, Dilated(inkReference, 1), shift);
    result.inkRecall = Covered(inkReference, Dilated(inkOurs, 1), -shift);
    const Plane edgesOurs = EdgesOf(greyOurs), edgesReference = EdgesOf(greyReference);
    result.edgeF1 = F1(Covered(edgesOurs, Dilated(edgesReference, 2), shift),
                       Covered(edgesReference, Dilated(edgesOurs, 2), -shift));
    result.structure = (F1(result.inkPrecision, result.inkRecall) + result.edgeF1) / 2;

    const Plane blurOurs = Blurred(greyOurs), blurReference = Blurred(greyReference);
    double sum = 0;
    long long count = 0;
    for (int y = 0; y < blurOurs.height; ++y)
        for (int x = 0; x < blurOurs.width; ++x) {
            const int rx = x - shift.x(), ry = y - shift.y();
            if (rx < 0 || ry < 0 || rx >= blurReference.width || ry >= blurReference.height)
                continue;
            // The bytes are promoted to int before subtracting, so a negative difference is safe
            // for abs.
            sum += std::abs(blurOurs.At(x, y) - blurReference.At(rx, ry));
            ++count;
        }
    // Just the overlap is averaged: a mean difference of 51 gives 1 - 51/255 = 0.8, and no overlap
    // gives 1.
    result.tone = count ? 1 - sum / (255.0 * static_cast<double>(count)) : 1;
    return result;
}

QRect InkBox(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // These starting values lie outside the image, so the first pixel found replaces all four, and
    // right stays -1 if none is.
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The mask drops the alpha byte. Unlike the ink mask, anything short of pure white
            // counts here, even a grey of 254.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Both corners are inclusive, so a single pixel yields a 1 x 1 box; an all-white or empty
    // image yields a null rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace pixaro::test
