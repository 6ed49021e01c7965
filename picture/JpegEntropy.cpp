#include "picture/JpegEntropy.h"

#include "picture/JpegMarkers.h"

namespace pixaro::jpeg {

bool HuffmanTable::Build(const std::uint8_t* counts, const std::uint8_t* symbols, bool dc) {
    int total = 0;
    int code = 0;
    int longest = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[length - 1];
        if (count > 0) longest = length;
        first_[length] = code;
        index_[length] = total;
        count_[length] = count;
        code += count;
        total += count;
        if (total > 256) return false;
        if (longest == length && code >= (1 << length)) return false;
        code <<= 1;
    }
    // A length with no code after the longest one is never reached; earlier ones are
    // checked above as libjpeg does, from the shortest code on.
    symbols_.assign(symbols, symbols + total);
    if (dc && std::any_of(symbols_.begin(), symbols_.end(), [](int s) { return s > 15; }))
        return false;
    return true;
}

bool BitReader::Restart(int number) {
    if (available_ >= 8) return false;
    available_ = 0;
    const std::size_t size = file_.size();
    if (position_ >= size || file_[position_] != 0xFF) return false;
    while (position_ < size && file_[position_] == 0xFF) ++position_;
    if (position_ >= size || file_[position_] != Rst0 + number) return false;
    ++position_;
    atMarker_ = false;
    return true;
}

}  // namespace pixaro::jpeg
