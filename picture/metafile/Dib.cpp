#include "picture/metafile/Dib.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pixaro::metafile {

namespace {

constexpr std::uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3;

struct DibInfo {
    int width = 0;
    int height = 0;  // positive: rows stored bottom-up
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BiRgb;
    std::vector<QRgb> palette;
    std::array<std::uint32_t, 3> masks{0x00FF0000, 0x0000FF00, 0x000000FF};
    std::size_t headerSize = 0;  // header plus colour table
};

bool ReadInfo(const ByteView& info, DibInfo& dib) {
    const std::uint32_t size = info.U32(0);
    std::size_t entrySize = 4;
    std::uint32_t colorsUsed = 0;
    if (size == 12) {
        dib.width = info.U16(4);
        dib.height = info.I16(6);
        dib.bitCount = info.U16(10);
        entrySize = 3;
    } else if (size >= 40) {
        dib.width = info.I32(4);
        const std::int32_t height = info.I32(8);
        if (height == INT32_MIN) return false;
        dib.height = height;
        dib.bitCount = info.U16(14);
        dib.compression = info.U32(16);
        colorsUsed = info.U32(32);
    } else {
        return false;
    }
    if (dib.height < 0) {
        dib.topDown = true;
        dib.height = -dib.height;
    }
    if (dib.width <= 0 || dib.height <= 0) return false;
    if (static_cast<long long>(dib.width) * dib.height > MaxDibPixels) return false;

    std::size_t offset = size;
    if (dib.compression == BiBitfields && (dib.bitCount == 16 || dib.bitCount == 32)) {
        // The masks follow a plain info header; larger headers carry them inside.
        for (std::size_t i = 0; i < 3; ++i) dib.masks[i] = info.U32(40 + 4 * i);
        if (size == 40) offset += 12;
    } else if (dib.compression == BiRgb && dib.bitCount == 16) {
        dib.masks = {0x7C00, 0x03E0, 0x001F};
    }
    if (dib.bitCount <= 8) {
        std::size_t colors = colorsUsed ? colorsUsed : std::size_t{1} << dib.bitCount;
        if (colors > 256) colors = 256;
        // A colour table cut short keeps what is there; missing entries are black.
        for (std::size_t i = 0; i < colors && info.Has(offset + i * entrySize, 3); ++i) {
            const std::size_t at = offset + i * entrySize;
            dib.palette.push_back(qRgb(info.U8(at + 2), info.U8(at + 1), info.U8(at)));
        }
        dib.palette.resize(std::size_t{1} << dib.bitCount, qRgb(0, 0, 0));
        offset += colors * entrySize;
    }
    dib.headerSize = offset;
    return true;
}

int MaskShift(std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 0;
    const std::uint32_t shifted = mask >> MaskShift(mask);
    const std::uint32_t value = (pixel & mask) >> MaskShift(mask);
    return static_cast<int>(value * 255 / shifted);
}

QRgb PixelAt(const DibInfo& dib, const std::uint8_t* row, int x) {
    switch (dib.bitCount) {
        case 1:
            return dib.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4:
            return dib.palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        case 8:
            return dib.palette[row[x]];
        case 16: {
            const std::uint32_t pixel =
                static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
            return qRgb(MaskChannel(pixel, dib.masks[0]), MaskChannel(pixel, dib.masks[1]),
                        MaskChannel(pixel, dib.masks[2]));
        }
        case 24:
            return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        default: {
            const std::uint8_t* p = row + 4 * x;
            if (dib.compression == BiBitfields) {
                const std::uint32_t pixel = static_cast<std::uint32_t>(p[0]) | p[1] << 8 |
                                            p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
                return qRgb(MaskChannel(pixel, dib.masks[0]), MaskChannel(pixel, dib.masks[1]),
                            MaskChannel(pixel, dib.masks[2]));
            }
            return qRgb(p[2], p[1], p[0]);
        }
    }
}

QImage DecodeRows(const DibInfo& dib, const ByteView& bits) {
    const std::size_t stride = ((static_cast<std::size_t>(dib.width) * dib.bitCount + 31) / 32) * 4;
    // Rows cut short stay white, but a bitmap must bring at least one row of its own.
    if (bits.Size() < stride) return {};
    QImage image(dib.width, dib.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    for (int row = 0; row < dib.height; ++row) {
        const std::size_t offset = static_cast<std::size_t>(row) * stride;
        if (!bits.Has(offset, stride)) break;  // rows that are not there stay white
        const std::uint8_t* source = bits.Data() + offset;
        const int y = dib.topDown ? row : dib.height - 1 - row;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.width; ++x) target[x] = PixelAt(dib, source, x);
    }
    return image;
}

// Run-length encoded rows (4 or 8 bits per pixel), always bottom-up.
QImage DecodeRle(const DibInfo& dib, const ByteView& bits) {
    // Each pair of bytes spans at most a run of 255 pixels or a jump of 255 rows: a bitmap
    // far larger than its bytes can reach is damaged.
    const long long pixels = static_cast<long long>(dib.width) * dib.height;
    if (pixels > 256 * (static_cast<long long>(bits.Size()) + static_cast<long long>(dib.width)))
        return {};
    QImage image(dib.width, dib.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(dib.palette[0]);
    const bool four = dib.compression == BiRle4;
    int x = 0, y = dib.height - 1;
    auto put = [&](int index) {
        if (x < dib.width && y >= 0) {
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = dib.palette[index & 0xFF];
        }
        ++x;
    };
    std::size_t at = 0;
    while (bits.Has(at, 2) && y >= 0) {
        const int count = bits.U8(at), value = bits.U8(at + 1);
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four ? (i & 1 ? value & 0xF : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            --y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (!bits.Has(at, 2)) break;
            x += bits.U8(at);
            y -= bits.U8(at + 1);
            at += 2;
        } else {
            const std::size_t bytes = four ? (static_cast<std::size_t>(value) + 1) / 2 : value;
            if (!bits.Has(at, bytes)) break;
            for (int i = 0; i < value; ++i) {
                const int byte = bits.U8(at + (four ? i / 2 : i));
                put(four ? (i & 1 ? byte & 0xF : byte >> 4) : byte);
            }
            at += (bytes + 1) & ~std::size_t{1};
        }
    }
    return image;
}

}  // namespace

QImage DecodeDib(const ByteView& info, const ByteView& bits) {
    try {
        DibInfo dib;
        if (!ReadInfo(info, dib)) return {};
        switch (dib.bitCount) {
            case 1:
            case 4:
            case 8:
            case 16:
            case 24:
            case 32:
                break;
            default:
                return {};
        }
        if ((dib.compression == BiRle8 && dib.bitCount == 8) ||
            (dib.compression == BiRle4 && dib.bitCount == 4))
            return DecodeRle(dib, bits);
        if (dib.compression != BiRgb && dib.compression != BiBitfields) return {};
        return DecodeRows(dib, bits);
    } catch (const OutOfBounds&) {
        return {};
    }
}

QImage DecodePackedDib(const ByteView& packed) {
    try {
        DibInfo dib;
        if (!ReadInfo(packed, dib)) return {};
        return DecodeDib(packed, packed.From(dib.headerSize));
    } catch (const OutOfBounds&) {
        return {};
    }
}

}  // namespace pixaro::metafile
