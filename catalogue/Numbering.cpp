#include "catalogue/Numbering.h"

namespace pixaro {

void Numbering::GoFirst() { CurrentNumber = 1; }

void Numbering::GoLast() { CurrentNumber = PictureCount; }

void Numbering::GoPrevious() {
    if (CurrentNumber > 1) --CurrentNumber;
    if (CurrentNumber == 0) CurrentNumber = 1;
}

void Numbering::GoNext() {
    if (CurrentNumber < PictureCount) ++CurrentNumber;
}

void Numbering::NumberForListIndex(std::int32_t index, bool hasPrize) {
    // Stored in 16 bits: no selection (-1) becomes 65,535 with the prize entry, 0 without.
    const std::int64_t number = hasPrize ? std::int64_t{index} : std::int64_t{index} + 1;
    CurrentNumber = static_cast<std::uint16_t>(number & 0xFFFF);
}

int ListEntryCount(bool hasPrize, std::uint16_t pictureCount) {
    return int{pictureCount} + (hasPrize ? 1 : 0);
}

std::string ListEntry(bool hasPrize, int index) {
    if (hasPrize && index == 0) return std::string(PrizeEntryText);
    return std::string(ListEntryPrefix) + std::to_string(hasPrize ? index : index + 1);
}

std::vector<std::string> ListEntries(bool hasPrize, std::uint16_t pictureCount) {
    std::vector<std::string> entries;
    const int count = ListEntryCount(hasPrize, pictureCount);
    entries.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) entries.push_back(ListEntry(hasPrize, index));
    return entries;
}

std::string CounterText(std::uint16_t number, std::uint16_t pictureCount) {
    return std::to_string(number) + std::string(CounterSeparator) + std::to_string(pictureCount);
}

}  // namespace pixaro
