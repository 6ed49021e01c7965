/*
 * Reads a slide length from the first line of a text; any unusable input returns the
 * default-constructed setting.
 */
#include "catalogue/SlideShowSetting.h"

namespace pixaro {

namespace {

std::string_view FirstLine(std::string_view text) {
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    // Without a line break the search yields npos and the whole text is the line.
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view Blanks = " \t";
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    // A non-blank exists here, so the backward search cannot fail.
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

}  // namespace

SlideShowSetting ReadSlideShowSetting(std::string_view text) {
    const std::string_view number = Trimmed(FirstLine(text));
    // Three digits are more than the longest length; more could overflow.
    if (number.empty() || number.size() > 3) return {};
    int seconds = 0;
    for (const char digit : number) {
        if (digit < '0' || digit > '9') return {};
        seconds = seconds * 10 + (digit - '0');
    }
    // Leading zeros are accepted: "005" gives 5, while "61" falls back to the default.
    if (seconds < ShortestSlide || seconds > LongestSlide) return {};
    return {seconds, true};
}

}  // namespace pixaro
