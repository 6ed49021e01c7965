#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixaro {

// The picture numbers and the rules that move them. All arithmetic is 16-bit unsigned
// and wraps like the stored fields it models.
struct Numbering {
    std::uint16_t PictureCount = 50;
    std::uint16_t CurrentNumber = 1;

    void GoFirst();
    void GoLast();
    void GoPrevious();
    void GoNext();
    // index is the list's selection, -1 when nothing is selected.
    void NumberForListIndex(std::int32_t index, bool hasPrize);
};

// The pieces of the list's and the counter's texts, for views that build them themselves.
inline constexpr std::string_view PrizeEntryText = "Gewinnspiel";
inline constexpr std::string_view ListEntryPrefix = "Bild ";
inline constexpr std::string_view CounterSeparator = " / ";

// The list's texts in display order: "Gewinnspiel" first when there is a prize picture,
// then "Bild 1" ... "Bild <count>".
std::vector<std::string> ListEntries(bool hasPrize, std::uint16_t pictureCount);
// One entry of ListEntries, for list models that do not hold all of them.
std::string ListEntry(bool hasPrize, int index);
int ListEntryCount(bool hasPrize, std::uint16_t pictureCount);

// "7 / 50"
std::string CounterText(std::uint16_t number, std::uint16_t pictureCount);

}  // namespace pixaro
