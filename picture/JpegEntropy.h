#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "picture/Graphic.h"

// The entropy decoding of JPEG scans as the reader of progressive files' first scans does it:
// Huffman tables and the bits between the markers.
namespace pixaro::jpeg {

// The value of a coefficient of `size` bits coded as `raw`: the upper half positive, the
// lower half negative.
inline int Extend(int raw, int size) {
    return raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
}

// A Huffman table in canonical form: the codes of one length are consecutive numbers.
class HuffmanTable {
  public:
    // From the code counts per length and the symbols of a table definition. False where
    // libjpeg refuses the table: more than 256 codes, a length overfilled or a code of all
    // ones; for a DC table also a size category beyond 15.
    bool Build(const std::uint8_t* counts, const std::uint8_t* symbols, bool dc);

    // The symbol whose code the 16 bits `peek` start with, and the code's length; length 0
    // where no code matches.
    std::pair<int, int> Match(std::uint32_t peek) const {
        for (int length = 1; length <= 16; ++length) {
            const int code = static_cast<int>(peek >> (16 - length));
            const int offset = code - first_[length];
            if (offset >= 0 && offset < count_[length])
                return {symbols_[static_cast<std::size_t>(index_[length] + offset)], length};
        }
        return {0, 0};
    }

  private:
    std::array<int, 17> first_{};
    std::array<int, 17> index_{};
    std::array<int, 17> count_{};
    std::vector<std::uint8_t> symbols_;
};

// The entropy-coded bits of a scan: bytes with a 0 after each FF, up to the next marker.
class BitReader {
  public:
    BitReader(const Bytes& file, std::size_t position) : file_(file), position_(position) {}

    // The next `count` bits (up to 16), or -1 where the data ends before them.
    int Bits(int count) {
        if (available_ < count) Fill();
        if (available_ < count) return -1;
        available_ -= count;
        return static_cast<int>((buffer_ >> available_) & ((1u << count) - 1));
    }

    // The next Huffman-coded symbol, or -1 for a code not in the table or data that ends.
    int Decode(const HuffmanTable& table) {
        if (available_ < 16) Fill();
        const int shown = std::min(available_, 16);
        const auto peek = static_cast<std::uint32_t>(
            ((buffer_ >> (available_ - shown)) << (16 - shown)) & 0xFFFF);
        const auto [symbol, length] = table.Match(peek);
        if (length == 0 || length > available_) return -1;
        available_ -= length;
        return symbol;
    }

    // Passes the restart marker `number` that must follow the bits of an interval; false
    // for anything else, whole bytes of data left over included.
    bool Restart(int number);

    // Where the bytes not yet read start.
    std::size_t Position() const { return position_; }

  private:
    void Fill() {
        while (available_ <= 56 && !atMarker_) {
            if (position_ >= file_.size()) {
                atMarker_ = true;
                break;
            }
            const std::uint8_t byte = file_[position_];
            if (byte == 0xFF) {
                if (position_ + 1 >= file_.size() || file_[position_ + 1] != 0x00) {
                    atMarker_ = true;
                    break;
                }
                ++position_;
            }
            ++position_;
            buffer_ = (buffer_ << 8) | byte;
            available_ += 8;
        }
    }

    const Bytes& file_;
    std::size_t position_;
    std::uint64_t buffer_ = 0;
    int available_ = 0;
    bool atMarker_ = false;
};

}  // namespace pixaro::jpeg
