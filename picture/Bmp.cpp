// Windows and OS/2 bitmaps, decoded by us, as files and inside metafiles (Bmp.h): Qt's reader
// leaves pixels uninitialised on damaged run-length data and accepts many damaged files.
//
// Damage rules (every violation fails with messages::InvalidBitmap and names its Fault):
// - Truncation: a file may lack the padding bytes of its last row and nothing more. Every
//   size the header declares (file size, image size, the rows of pixels) must be present up
//   to that padding. Run-length data must reach the last row or an end-of-bitmap code.
// - Run-length rows: the last code of a row may run past the row's end (the excess is
//   dropped, as some writers do); any further pixel or cursor code after that, and a cursor
//   move out of the picture, means the stream is out of step with the picture.
// - Pixels that run-length data skips (cursor moves, early end of line or bitmap) are black,
//   and so are palette indices beyond the file's palette: the same colour whatever the
//   palette holds.
#include <array>
#include <bit>
#include <cstring>

#include <QImage>

#include "picture/Bmp.h"

#include "base/Error.h"
#include "picture/ByteView.h"
#include "picture/ColourProfile.h"
#include "picture/DecodeWarnings.h"
#include "picture/Messages.h"
#include "picture/PixelBuffer.h"
#include "picture/RasterGraphic.h"

namespace pixaro {

namespace {

constexpr QRgb Black = 0xff000000u;
constexpr std::size_t FileHeaderSize = 14;
// Pixels per metre beyond any scanner or printer: a header claiming it is damaged.
constexpr std::int32_t MaxResolution = 1'000'000;

[[noreturn]] void Invalid(Fault reason) { throw Error(messages::InvalidBitmap, reason); }

// Runs a decoding step; a read past the end of the bytes means the file is truncated.
template <typename Step>
auto TruncatedWhenShort(Step&& step) {
    try {
        return step();
    } catch (const OutOfBounds&) {
        Invalid(Fault::Truncated);
    }
}

enum class Encoding { Plain, Rle4, Rle8, Rle24 };

// One colour channel of a bit-field pixel, scaled to 8 bits by repeating its bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::array<std::uint8_t, 256> scale{};

    std::uint32_t Of(std::uint32_t pixel) const { return scale[(pixel & mask) >> shift]; }
};

Channel MakeChannel(std::uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    const int low = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const int kept = std::min(width, 8);
    channel.shift = low + width - kept;
    for (int value = 0; value < (1 << kept); ++value) {
        int scaled = 0;
        for (int bit = 0; bit < 8; ++bit)
            scaled |= ((value >> (kept - 1 - bit % kept)) & 1) << (7 - bit);
        channel.scale[value] = static_cast<std::uint8_t>(scaled);
    }
    return channel;
}

struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    Encoding encoding = Encoding::Plain;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue for 16 and 32 bits
    std::array<Channel, 3> channels{};
    std::array<QRgb, 256> palette{};  // entries the file does not give are black
    std::int64_t maxPixels = MaxPicturePixels;
};

bool IsKnownHeaderSize(std::uint32_t size) {
    switch (size) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            return true;
        default:
            return false;
    }
}

bool IsOs2Header(std::uint32_t size) { return size == 12 || size == 16 || size == 64; }

// A colour mask must be one run of bits inside the pixel; the three must not overlap.
void CheckMasks(const std::array<std::uint32_t, 3>& masks, int bitsPerPixel) {
    const std::uint64_t pixelBits = (std::uint64_t{1} << bitsPerPixel) - 1;
    for (const std::uint32_t mask : masks) {
        if (mask == 0 || mask > pixelBits) Invalid(Fault::BadMasks);
        const std::uint32_t run = mask >> std::countr_zero(mask);
        if ((run & (run + 1)) != 0) Invalid(Fault::BadMasks);
    }
    if ((masks[0] & masks[1]) | (masks[0] & masks[2]) | (masks[1] & masks[2]))
        Invalid(Fault::BadMasks);
}

Encoding EncodingOf(std::uint32_t compression, std::uint32_t headerSize, int bitsPerPixel,
                    bool& bitfields) {
    bitfields = false;
    switch (compression) {
        case 0:
            return Encoding::Plain;
        case 1:
            if (bitsPerPixel != 8) Invalid(Fault::UnsupportedCompression);
            return Encoding::Rle8;
        case 2:
            if (bitsPerPixel != 4) Invalid(Fault::UnsupportedCompression);
            return Encoding::Rle4;
        case 3:  // bit fields; for OS/2 headers one-dimensional Huffman, which we refuse
        case 6:  // bit fields with alpha
            if (IsOs2Header(headerSize) || (bitsPerPixel != 16 && bitsPerPixel != 32))
                Invalid(Fault::UnsupportedCompression);
            bitfields = true;
            return Encoding::Plain;
        case 4:  // OS/2 24-bit run lengths; for Windows headers embedded JPEG, which we refuse
            if (headerSize != 64 || bitsPerPixel != 24) Invalid(Fault::UnsupportedCompression);
            return Encoding::Rle24;
        default:  // embedded PNG and unknown schemes
            Invalid(Fault::UnsupportedCompression);
    }
}

std::array<std::uint32_t, 3> DefaultMasks(int bitsPerPixel) {
    if (bitsPerPixel == 16) return {0x7c00, 0x03e0, 0x001f};
    return {0xff0000, 0x00ff00, 0x0000ff};
}

// Reads the palette and returns where it ends. `declared` is the header's colour count
// (0: as many as the depth implies, cut short at `pixelOffset` if that lies beyond `start`).
std::size_t ReadPalette(const ByteView& in, Layout& layout, std::size_t start,
                        std::size_t entrySize, std::uint32_t declared, std::size_t pixelOffset) {
    std::uint64_t count = declared;
    if (count == 0) {
        count = std::uint64_t{1} << layout.bitsPerPixel;
        if (pixelOffset > start)
            count = std::min<std::uint64_t>(count, (pixelOffset - start) / entrySize);
    }
    if (count > (in.Size() - std::min(in.Size(), start)) / entrySize) Invalid(Fault::Truncated);
    const std::size_t used = std::min<std::size_t>(count, std::size_t{1} << layout.bitsPerPixel);
    const std::uint8_t* entries = in.At(start, used * entrySize);
    for (std::size_t i = 0; i < used; ++i) {
        const std::uint8_t* e = entries + i * entrySize;
        layout.palette[i] = qRgb(e[2], e[1], e[0]);
    }
    return start + count * entrySize;
}

// The info header's fields, for every header size. Offsets count from the header's start.
struct Header {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colours = 0;
};

Header ReadHeader(const ByteView& info) {
    Header header;
    header.size = info.U32(0);
    if (!IsKnownHeaderSize(header.size)) Invalid(Fault::BadHeader);
    if (header.size == 12) {
        header.width = info.U16(4);
        header.height = info.U16(6);
        header.planes = info.U16(8);
        header.bitsPerPixel = info.U16(10);
    } else {
        header.width = info.I32(4);
        header.height = info.I32(8);
        header.planes = info.U16(12);
        header.bitsPerPixel = info.U16(14);
    }
    if (header.size >= 40) {
        header.compression = info.U32(16);
        header.imageSize = info.U32(20);
        header.colours = info.U32(32);
    }
    return header;
}

// Only files are judged by their resolution: a bitmap inside a picture takes the picture's scale.
void CheckResolution(const ByteView& info, const Header& header) {
    if (header.size < 40) return;
    for (const std::int32_t resolution : {info.I32(24), info.I32(28)})
        if (resolution < 0 || resolution > MaxResolution) Invalid(Fault::BadHeader);
}

void ReadGeometry(const Header& header, Layout& layout) {
    switch (header.bitsPerPixel) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            Invalid(Fault::UnsupportedDepth);
    }
    if (header.planes != 1 || header.width <= 0 || header.height == 0) Invalid(Fault::BadHeader);
    const std::int64_t height = header.height < 0 ? -header.height : header.height;
    if (header.width > INT32_MAX || height > INT32_MAX) Invalid(Fault::BadHeader);
    layout.width = static_cast<int>(header.width);
    layout.height = static_cast<int>(height);
    layout.topDown = header.height < 0;
    layout.bitsPerPixel = header.bitsPerPixel;
}

// Reads the masks and the palette; returns where the palette ends.
std::size_t ReadColours(const ByteView& info, const Header& header, bool bitfields,
                        std::size_t pixelOffset, Layout& layout) {
    std::size_t paletteStart = header.size;
    layout.masks = DefaultMasks(layout.bitsPerPixel);
    if (bitfields) {
        // A 40-byte header is followed by its masks; longer headers hold them.
        layout.masks = {info.U32(40), info.U32(44), info.U32(48)};
        if (header.size == 40) paletteStart += header.compression == 6 ? 16 : 12;
    }
    if (layout.bitsPerPixel > 8) {
        CheckMasks(layout.masks, layout.bitsPerPixel);
        for (std::size_t c = 0; c < 3; ++c) layout.channels[c] = MakeChannel(layout.masks[c]);
        return paletteStart;  // a palette beside true colour is only a hint for displays
    }
    layout.palette.fill(Black);
    return ReadPalette(info, layout, paletteStart, header.size == 12 ? 3 : 4, header.colours,
                       pixelOffset);
}

// The header, masks and palette of a bitmap, and where they end.
struct Info {
    Header header;
    Layout layout;
    std::size_t end = 0;
};

// `pixelOffset` counts from the header's start; 0 when the bits follow the palette.
Info ReadInfo(const ByteView& in, std::size_t pixelOffset) {
    Info info;
    info.header = ReadHeader(in);
    Layout& layout = info.layout;
    // The compression first: embedded JPEG and PNG leave the depth 0.
    bool bitfields = false;
    layout.encoding =
        EncodingOf(info.header.compression, info.header.size, info.header.bitsPerPixel, bitfields);
    ReadGeometry(info.header, layout);
    if (layout.encoding != Encoding::Plain && layout.topDown)
        Invalid(Fault::UnsupportedCompression);
    info.end = ReadColours(in, info.header, bitfields, pixelOffset, layout);
    return info;
}

// The truncation rule: the pixel rows and the image size the header declares must be
// present, up to the last row's padding; returns the size of that padding.
std::uint64_t CheckDataPresent(const ByteView& bits, const Info& info) {
    const Layout& layout = info.layout;
    const std::uint64_t available = bits.Size();
    if (available == 0) Invalid(Fault::Truncated);
    std::uint64_t slack = 0;
    if (layout.encoding == Encoding::Plain) {
        const std::uint64_t rowBits = std::uint64_t(layout.width) * layout.bitsPerPixel;
        const std::uint64_t rowBytes = (rowBits + 7) / 8;
        const std::uint64_t stride = (rowBits + 31) / 32 * 4;
        if (std::uint64_t(layout.height - 1) > available / stride) Invalid(Fault::Truncated);
        if (stride * (layout.height - 1) + rowBytes > available) Invalid(Fault::Truncated);
        slack = stride - rowBytes;
    }
    if (info.header.imageSize > available + slack) Invalid(Fault::Truncated);
    return slack;
}

QImage PixelsFor(const Layout& layout) {
    CheckPictureSize(layout.width, layout.height);
    if (std::int64_t{layout.width} * layout.height > layout.maxPixels) Invalid(Fault::TooLarge);
    return AllocatePixels(layout.width, layout.height, QImage::Format_RGB32);
}

// Row converters for uncompressed data: one loop per format, no per-pixel format test.
template <int Bits>
void IndexedRow(const std::uint8_t* src, QRgb* dst, int width, const Layout& layout) {
    constexpr int perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - Bits - (x % perByte) * Bits;
        dst[x] = layout.palette[(src[x / perByte] >> shift) & mask];
    }
}

void Rgb24Row(const std::uint8_t* src, QRgb* dst, int width, const Layout&) {
    for (int x = 0; x < width; ++x, src += 3)
        dst[x] = Black | QRgb{src[2]} << 16 | QRgb{src[1]} << 8 | src[0];
}

// The file's blue, green, red, unused bytes are a QRgb in memory on little-endian machines.
static_assert(std::endian::native == std::endian::little);
void Xrgb32Row(const std::uint8_t* src, QRgb* dst, int width, const Layout&) {
    std::memcpy(dst, src, std::size_t(width) * 4);
    for (int x = 0; x < width; ++x) dst[x] |= Black;
}

template <int Bytes>
void FieldsRow(const std::uint8_t* src, QRgb* dst, int width, const Layout& layout) {
    const auto& [red, green, blue] = layout.channels;
    for (int x = 0; x < width; ++x, src += Bytes) {
        std::uint32_t pixel = src[0] | std::uint32_t{src[1]} << 8;
        if constexpr (Bytes == 4)
            pixel |= std::uint32_t{src[2]} << 16 | std::uint32_t{src[3]} << 24;
        dst[x] = Black | red.Of(pixel) << 16 | green.Of(pixel) << 8 | blue.Of(pixel);
    }
}

using RowConverter = void (*)(const std::uint8_t*, QRgb*, int, const Layout&);

RowConverter ConverterFor(const Layout& layout) {
    switch (layout.bitsPerPixel) {
        case 1:
            return IndexedRow<1>;
        case 2:
            return IndexedRow<2>;
        case 4:
            return IndexedRow<4>;
        case 8:
            return IndexedRow<8>;
        case 16:
            return FieldsRow<2>;
        case 24:
            return Rgb24Row;
        default:
            return layout.masks == DefaultMasks(32) ? Xrgb32Row : FieldsRow<4>;
    }
}

QImage DecodePlain(const ByteView& bits, const Layout& layout) {
    QImage image = PixelsFor(layout);
    const std::size_t rowBits = std::size_t(layout.width) * layout.bitsPerPixel;
    const std::size_t stride = (rowBits + 31) / 32 * 4;
    const std::size_t rowBytes = (rowBits + 7) / 8;
    const RowConverter convert = ConverterFor(layout);
    for (int row = 0; row < layout.height; ++row) {
        const std::uint8_t* src = bits.At(row * stride, rowBytes);
        const int y = layout.topDown ? row : layout.height - 1 - row;
        convert(src, reinterpret_cast<QRgb*>(image.scanLine(y)), layout.width, layout);
    }
    return image;
}

// Run-length data, written bottom-up into a black picture; without a picture it only
// checks the data.
class RleDecoder {
  public:
    RleDecoder(const ByteView& bits, const Layout& layout, QImage* image)
        : bits_(bits), layout_(layout), image_(image) {}

    void Run() {
        while (row_ < layout_.height) {
            const std::uint8_t count = bits_.U8(at_);
            const std::uint8_t code = bits_.U8(at_ + 1);
            at_ += 2;
            if (count > 0) {
                Repeat(count, code);
            } else if (code == 0) {
                NextRow();
            } else if (code == 1) {
                endedEarly_ = row_ < layout_.height - 1;
                return;
            } else if (code == 2) {
                Move(bits_.U8(at_), bits_.U8(at_ + 1));
                at_ += 2;
            } else {
                Literal(code);
            }
        }
    }

    // The end-of-bitmap code came before the last row: the rows it skips stay black.
    bool EndedEarly() const { return endedEarly_; }
    int RowsWithData() const { return row_ + (x_ > 0 ? 1 : 0); }

  private:
    // A code may start only inside the row; a code that ran past the row's end must be
    // the row's last.
    void StartCode() {
        if (x_ >= layout_.width) Invalid(Fault::BadRunLengths);
    }
    void Put(QRgb colour) {
        if (line_ && x_ < layout_.width) line_[x_] = colour;
        ++x_;
    }
    void NextRow() {
        ++row_;
        x_ = 0;
        line_ = row_ < layout_.height ? Line(row_) : nullptr;
    }
    QRgb* Line(int row) const {
        if (!image_) return nullptr;
        return reinterpret_cast<QRgb*>(image_->scanLine(layout_.height - 1 - row));
    }
    void Move(int dx, int dy) {
        if (x_ > layout_.width || x_ + dx > layout_.width || row_ + dy >= layout_.height)
            Invalid(Fault::BadRunLengths);
        x_ += dx;
        row_ += dy;
        line_ = Line(row_);
    }
    void Repeat(int count, std::uint8_t first) {
        StartCode();
        switch (layout_.encoding) {
            case Encoding::Rle8:
                for (int i = 0; i < count; ++i) Put(layout_.palette[first]);
                break;
            case Encoding::Rle4: {
                const QRgb colours[2] = {layout_.palette[first >> 4], layout_.palette[first & 15]};
                for (int i = 0; i < count; ++i) Put(colours[i & 1]);
                break;
            }
            default: {
                // The count byte is followed by blue, green and red; `first` is the blue.
                const QRgb colour = qRgb(bits_.U8(at_ + 1), bits_.U8(at_), first);
                at_ += 2;
                for (int i = 0; i < count; ++i) Put(colour);
            }
        }
    }
    void Literal(int count) {
        StartCode();
        std::size_t bytes = 0;
        switch (layout_.encoding) {
            case Encoding::Rle8: {
                bytes = std::size_t(count);
                const std::uint8_t* src = bits_.At(at_, bytes);
                for (int i = 0; i < count; ++i) Put(layout_.palette[src[i]]);
                break;
            }
            case Encoding::Rle4: {
                bytes = std::size_t(count + 1) / 2;
                const std::uint8_t* src = bits_.At(at_, bytes);
                for (int i = 0; i < count; ++i)
                    Put(layout_.palette[i & 1 ? src[i / 2] & 15 : src[i / 2] >> 4]);
                break;
            }
            default: {
                bytes = std::size_t(count) * 3;
                const std::uint8_t* src = bits_.At(at_, bytes);
                for (int i = 0; i < count; ++i, src += 3) Put(qRgb(src[2], src[1], src[0]));
            }
        }
        at_ += bytes + (bytes & 1);  // literals are padded to a whole 16-bit word
    }

    const ByteView& bits_;
    const Layout& layout_;
    QImage* image_;
    std::size_t at_ = 0;
    int row_ = 0;
    int x_ = 0;
    QRgb* line_ = Line(0);
    bool endedEarly_ = false;
};

// The data is checked before the picture is allocated: a damaged stream under a forged
// size costs no memory.
QImage DecodeRle(const ByteView& bits, const Layout& layout) {
    RleDecoder check(bits, layout, nullptr);
    check.Run();
    QImage image = PixelsFor(layout);
    image.fill(Black);
    RleDecoder(bits, layout, &image).Run();
    if (check.EndedEarly())
        ReportDecodeWarning({DecodeWarning::Kind::EndsEarly,
                             "the run-length data ends after " +
                                 std::to_string(check.RowsWithData()) + " of its " +
                                 std::to_string(layout.height) + " rows; the rest shows black"});
    return image;
}

QImage DecodePixels(const ByteView& bits, const Layout& layout) {
    return layout.encoding == Encoding::Plain ? DecodePlain(bits, layout) : DecodeRle(bits, layout);
}

// A bitmap inside another picture, whose size limit is the picture's.
QImage DecodeBits(Info info, const ByteView& bits, std::int64_t maxPixels) {
    info.layout.maxPixels = maxPixels;
    CheckDataPresent(bits, info);
    return DecodePixels(bits, info.layout);
}

// A version 5 header's embedded ICC profile ("MBED"); empty for linked profiles, the
// header's own colour spaces, and a profile that lies outside the file.
ByteSpan EmbeddedProfile(const ByteView& info, const Header& header) {
    constexpr std::uint32_t Embedded = 0x4D424544;
    constexpr std::size_t V5HeaderSize = 124;
    if (header.size != V5HeaderSize || info.Size() < V5HeaderSize || info.U32(56) != Embedded)
        return {};
    const std::size_t offset = info.U32(112);
    const std::size_t size = info.U32(116);
    if (offset > info.Size() || size > info.Size() - offset) return {};
    return ByteSpan(info.At(offset, size), size);
}

// The pixels of a bitmap file in sRGB.
QImage DecodeFile(const ByteView& in) {
    if (in.Size() < FileHeaderSize) Invalid(Fault::Truncated);
    if (in.U8(0) != 'B' || in.U8(1) != 'M') Invalid(Fault::NotThisType);
    const std::uint32_t fileSize = in.U32(2);
    const std::size_t pixelOffset = in.U32(10);
    const ByteView infoBytes = in.From(FileHeaderSize);
    const Info info =
        ReadInfo(infoBytes, pixelOffset > FileHeaderSize ? pixelOffset - FileHeaderSize : 0);
    CheckResolution(infoBytes, info.header);
    // An offset into the headers or the palette cannot be where the pixels are.
    const ByteView bits = in.From(std::max(pixelOffset, FileHeaderSize + info.end));
    if (fileSize > in.Size() + CheckDataPresent(bits, info)) Invalid(Fault::Truncated);
    QImage pixels = DecodePixels(bits, info.layout);
    ConvertToSrgb(
        pixels, SrgbConversion::For(EmbeddedProfile(infoBytes, info.header), DecodedPixels::Rgb32));
    return pixels;
}

}  // namespace

std::unique_ptr<Graphic> DecodeBmp(Bytes file) {
    QImage pixels = TruncatedWhenShort([&] { return DecodeFile(ByteView(file)); });
    return std::make_unique<RasterGraphic>(std::move(pixels));
}

QImage DecodeDib(ByteSpan info, ByteSpan bits, std::int64_t maxPixels) {
    return TruncatedWhenShort([&] {
        // The info block ends where the pixel data begins.
        return DecodeBits(ReadInfo(ByteView(info), info.size()), ByteView(bits), maxPixels);
    });
}

QImage DecodePackedDib(ByteSpan packed, std::int64_t maxPixels) {
    return TruncatedWhenShort([&] {
        const ByteView in(packed);
        const Info info = ReadInfo(in, 0);
        return DecodeBits(info, in.From(info.end), maxPixels);
    });
}

}  // namespace pixaro
