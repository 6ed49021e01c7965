#pragma once

#include <cstdint>

namespace pixaro::metafile {

// Ternary raster operations by their full numbers, as the records give them.
inline constexpr std::uint32_t RopSrcCopy = 0xCC0020, RopSrcPaint = 0xEE0086, RopSrcAnd = 0x8800C6,
                               RopSrcInvert = 0x660046, RopNotSrcCopy = 0x330008,
                               RopSrcErase = 0x440328, RopNotSrcErase = 0x1100A6,
                               RopMergePaint = 0xBB0226, RopPatCopy = 0xF00021,
                               RopPatInvert = 0x5A0049, RopDstInvert = 0x550009,
                               RopBlackness = 0x000042, RopWhiteness = 0xFF0062;

// A ternary raster operation's code (the third byte of its number) is the truth table of
// pattern, source and destination: bit (P << 2 | S << 1 | D) is the result for those inputs.
constexpr bool TakesDestination(std::uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }
constexpr bool TakesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
constexpr bool TakesPattern(std::uint8_t code) { return (code >> 4) != (code & 0x0F); }
constexpr std::uint8_t Rop3Code(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }

// The operation applied bit by bit to 24-bit colours, as GDI mixes them.
constexpr std::uint32_t MixRop3(std::uint8_t code, std::uint32_t pattern, std::uint32_t source,
                                std::uint32_t destination) {
    std::uint32_t result = 0;
    for (int input = 0; input < 8; ++input) {
        if (!((code >> input) & 1)) continue;
        result |= ((input & 4) ? pattern : ~pattern) & ((input & 2) ? source : ~source) &
                  ((input & 1) ? destination : ~destination);
    }
    return result & 0xFFFFFF;
}

// A binary raster operation (R2_BLACK 1 to R2_WHITE 16) is the truth table of pen and
// destination in the same way, one less than its number.
constexpr bool Rop2TakesDestination(int rop) {
    const int code = rop - 1;
    return ((code >> 1) & 5) != (code & 5);
}

}  // namespace pixaro::metafile
