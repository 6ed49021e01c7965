#pragma once

#include <cstdint>

namespace pixaro {

enum class Placement { Centred, TopLeft };

struct FitRectangle {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const FitRectangle&) const = default;
};

// The aspect-keeping fit of a w x h picture into a box, in single precision with one
// rounding per step, truncated to whole pixels. Throws pixaro::Error when h is 0.
FitRectangle FitRect(std::int32_t w, std::int32_t h, std::int32_t boxW, std::int32_t boxH,
                     Placement placement);

}  // namespace pixaro
