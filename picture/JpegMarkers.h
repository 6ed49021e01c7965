#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Graphic.h"

// What our own readers of JPEG files need of the markers: their codes and the big-endian
// numbers of their segments.
namespace pixaro::jpeg {

// The code that follows the FF of a marker.
enum Marker : std::uint8_t {
    Tem = 0x01,
    Sof0 = 0xC0,
    Sof1 = 0xC1,
    Sof2 = 0xC2,
    Dht = 0xC4,
    Jpg = 0xC8,
    Dac = 0xCC,
    Sof15 = 0xCF,
    Rst0 = 0xD0,
    Rst7 = 0xD7,
    Soi = 0xD8,
    Eoi = 0xD9,
    Sos = 0xDA,
    Dqt = 0xDB,
    Dri = 0xDD,
    App0 = 0xE0,
    App15 = 0xEF,
    Com = 0xFE,
};

// The 2-byte number at `at`; the caller has made sure both bytes are there.
inline std::uint16_t BigEndian16(const Bytes& file, std::size_t at) {
    return static_cast<std::uint16_t>(file[at] << 8 | file[at + 1]);
}

}  // namespace pixaro::jpeg
