#include "catalogue/FitRect.h"

#include <cmath>
#include <limits>

#include "base/Error.h"

namespace pixaro {

namespace {

// Truncation toward zero into 32 bits; values out of range saturate instead of being
// undefined.
std::int32_t Truncate(float value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (truncated >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(truncated);
}

// The box size compared as an exact integer with a single-precision size.
bool Less(std::int32_t box, float size) { return static_cast<double>(box) < size; }
bool Greater(std::int32_t box, float size) { return static_cast<double>(box) > size; }

std::int32_t Half(std::int32_t box, std::int32_t size) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(box) - size) / 2);
}

}  // namespace

FitRectangle FitRect(std::int32_t w, std::int32_t h, std::int32_t boxW, std::int32_t boxH,
                     Placement placement) {
    if (h == 0)
        throw Error(w == 0 ? "Ungültige Gleitkommaoperation" : "Gleitkommadivision durch Null");

    // Every step stores its result in single precision, so each one rounds once.
    float width = static_cast<float>(w);
    float height = static_cast<float>(h);
    const float ratio = width / height;

    if (Greater(boxW, width) && Greater(boxH, height)) {
        if (width >= height) {
            width = static_cast<float>(boxW);
            height = width / ratio;
        } else {
            height = static_cast<float>(boxH);
            width = height * ratio;
        }
    }
    if (Less(boxW, width)) {
        width = static_cast<float>(boxW);
        height = width / ratio;
    }
    if (Less(boxH, height)) {
        height = static_cast<float>(boxH);
        width = height * ratio;
    }

    const std::int32_t fittedW = Truncate(width);
    const std::int32_t fittedH = Truncate(height);
    if (placement == Placement::TopLeft) return {0, 0, fittedW, fittedH};
    const std::int32_t left = Half(boxW, fittedW);
    const std::int32_t top = Half(boxH, fittedH);
    return {left, top, left + fittedW, top + fittedH};
}

}  // namespace pixaro
