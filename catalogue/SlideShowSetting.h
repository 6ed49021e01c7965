#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pixaro {

// How long each picture of the slide show stays, in whole seconds.
inline constexpr int ShortestSlide = 2;
inline constexpr int LongestSlide = 60;
inline constexpr int DefaultSlide = 5;
// The lengths + and - step through, in the program and in the web page.
inline constexpr std::array<int, 12> SlideLengths{2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 45, 60};
static_assert(SlideLengths.front() == ShortestSlide && SlideLengths.back() == LongestSlide);

// What the content folder's slide-show file says: its first line holds the length. A text that
// says nothing usable gives the default length, marked invalid for the check to report.
struct SlideShowSetting {
    int Seconds = DefaultSlide;
    bool Valid = false;
    bool operator==(const SlideShowSetting&) const = default;
};

SlideShowSetting ReadSlideShowSetting(std::string_view text);

// Only the file's first line counts: a few bytes are enough, and a larger file is no setting.
inline constexpr std::int64_t SlideShowFileMostBytes = 4096;

}  // namespace pixaro
