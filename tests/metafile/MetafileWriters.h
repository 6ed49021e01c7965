// Small metafiles written record by record, for the player's tests.
#pragma once

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Graphic.h"
#include "picture/metafile/RecordTypes.h"

namespace pixaro::test {

using namespace pixaro::metafile::wmf;
using namespace pixaro::metafile::emf;

constexpr std::uint32_t Red = 0x0000FF, Blue = 0xFF0000, Black = 0;
constexpr std::uint16_t PsNull = 5, BsSolid = 0, BsNull = 1, BsHatched = 2, HsHorizontal = 0;

inline std::int16_t Low(std::uint32_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }
inline std::int16_t High(std::uint32_t value) { return static_cast<std::int16_t>(value >> 16); }

// A placeable metafile with a box from 0, 0 to the size Build is given (1000 × 1000 by
// default) at 1000 units per inch.
class WmfWriter {
  public:
    WmfWriter& Pen(std::uint16_t style, std::int16_t width, std::uint32_t colour) {
        return Add(CreatePenIndirect,
                   {static_cast<std::int16_t>(style), width, 0, Low(colour), High(colour)});
    }
    WmfWriter& Brush(std::uint16_t style, std::uint32_t colour, std::uint16_t hatch) {
        return Add(CreateBrushIndirect, {static_cast<std::int16_t>(style), Low(colour),
                                         High(colour), static_cast<std::int16_t>(hatch)});
    }
    WmfWriter& Select(std::int16_t index) { return Add(SelectObject, {index}); }
    WmfWriter& Rect(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
        return Add(Rectangle, {bottom, right, top, left});
    }
    // A font of the given em height (negative) or cell height and character set.
    WmfWriter& Font(std::int16_t height, std::int16_t width, std::string_view face,
                    std::uint8_t charset = 0) {
        const auto charsetWord = static_cast<std::int16_t>(charset << 8);
        std::vector<std::int16_t> words = {height, width, 0, 0, 400, 0, charsetWord, 0, 0};
        std::string name(face);
        name.resize(32, '\0');
        for (std::size_t i = 0; i < name.size(); i += 2)
            words.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(name[i]) |
                                                      static_cast<std::uint8_t>(name[i + 1]) << 8));
        return Add(CreateFontIndirect, words);
    }
    WmfWriter& Text(std::int16_t x, std::int16_t y, std::string_view text) {
        std::vector<std::int16_t> words = {static_cast<std::int16_t>(text.size())};
        std::string padded(text);
        if (padded.size() % 2) padded.push_back('\0');
        for (std::size_t i = 0; i < padded.size(); i += 2)
            words.push_back(
                static_cast<std::int16_t>(static_cast<std::uint8_t>(padded[i]) |
                                          static_cast<std::uint8_t>(padded[i + 1]) << 8));
        words.push_back(y);
        words.push_back(x);
        return Add(TextOut, words);
    }
    WmfWriter& Add(std::uint16_t function, const std::vector<std::int16_t>& parameters) {
        Word32(static_cast<std::uint32_t>(3 + parameters.size()));
        Word(function);
        for (std::int16_t parameter : parameters) Word(static_cast<std::uint16_t>(parameter));
        return *this;
    }

    pixaro::Bytes Build(std::int16_t boxRight = 1000, std::int16_t boxBottom = 1000) const {
        std::vector<std::uint16_t> header = {0xCDD7,
                                             0x9AC6,
                                             0,
                                             0,
                                             0,
                                             static_cast<std::uint16_t>(boxRight),
                                             static_cast<std::uint16_t>(boxBottom),
                                             1000,
                                             0,
                                             0};
        std::uint16_t checksum = 0;
        for (std::uint16_t word : header) checksum ^= word;
        header.push_back(checksum);
        const std::vector<std::uint16_t> standard = {1, 9, 0x300, 0, 0, 8, 0, 0, 0};
        pixaro::Bytes bytes;
        for (std::uint16_t word : header) Append(bytes, word);
        for (std::uint16_t word : standard) Append(bytes, word);
        bytes.insert(bytes.end(), records_.begin(), records_.end());
        for (std::uint16_t word : {std::uint16_t{3}, std::uint16_t{0}, std::uint16_t{0}})
            Append(bytes, word);
        return bytes;
    }

  private:
    static void Append(pixaro::Bytes& bytes, std::uint16_t word) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    void Word(std::uint16_t word) { Append(records_, word); }
    void Word32(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }

    pixaro::Bytes records_;
};

// An enhanced metafile whose frame is one inch on a reference device of 100 pixels per
// inch: 100 × 100 pixels, one device pixel per pixel.
class EmfWriter {
  public:
    EmfWriter& Add(std::uint32_t type, const std::vector<std::uint32_t>& parameters) {
        Put(records_, type);
        Put(records_, static_cast<std::uint32_t>(8 + 4 * parameters.size()));
        for (std::uint32_t parameter : parameters) Put(records_, parameter);
        return *this;
    }
    static std::uint32_t Float(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    EmfWriter& Append(const EmfWriter& other) {
        records_.insert(records_.end(), other.records_.begin(), other.records_.end());
        return *this;
    }
    pixaro::Bytes Build() const {
        pixaro::Bytes bytes;
        const std::vector<std::uint32_t> header = {1,    88,   0,          0,       99,  99, 0, 0,
                                                   2540, 2540, 0x464D4520, 0x10000, 0,   0,  0, 0,
                                                   0,    0,    1000,       1000,    254, 254};
        for (std::uint32_t value : header) Put(bytes, value);
        bytes.insert(bytes.end(), records_.begin(), records_.end());
        for (std::uint32_t value : {14u, 20u, 0u, 16u, 20u}) Put(bytes, value);
        return bytes;
    }

  private:
    static void Put(pixaro::Bytes& bytes, std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }

    pixaro::Bytes records_;
};

// EMF+ records in one EMR_COMMENT of an EmfWriter file (100 × 100 device pixels at 100 dpi),
// after an EMF+ header that calls the file dual, as office programs write it.
class EmfPlusWriter {
  public:
    EmfPlusWriter() { Add(0x4001, 1, {0xDBC01002, 0, 100, 100}); }
    EmfPlusWriter& Add(std::uint16_t type, std::uint16_t flags,
                       const std::vector<std::uint32_t>& data) {
        words_.push_back(static_cast<std::uint32_t>(flags) << 16 | type);
        words_.push_back(static_cast<std::uint32_t>(12 + 4 * data.size()));
        words_.push_back(static_cast<std::uint32_t>(4 * data.size()));
        words_.insert(words_.end(), data.begin(), data.end());
        return *this;
    }
    static std::uint32_t Float(float value) { return EmfWriter::Float(value); }
    // The comment record, with `gdi` adding its own GDI records after it.
    pixaro::Bytes Build(EmfWriter gdi = EmfWriter()) const {
        EmfWriter file;
        std::vector<std::uint32_t> comment = {static_cast<std::uint32_t>(4 + 4 * words_.size()),
                                              0x2B464D45};
        comment.insert(comment.end(), words_.begin(), words_.end());
        comment.insert(comment.end(), {0x00014002, 12, 0});
        comment[0] += 12;
        file.Add(70, comment);
        return file.Append(gdi).Build();
    }

  private:
    std::vector<std::uint32_t> words_;
};

// Draws the file into a white image of `size`, the whole image its target.
inline QImage Render(const pixaro::Bytes& file, QSize size = QSize(100, 100)) {
    const auto graphic = pixaro::DecodeMetafile(file);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic->Draw(painter, image.rect());
    return image;
}

// A black outline from 10, 10 to 49, 39 filled red from its inside by a flood fill, which
// reads back the page.
inline pixaro::Bytes FloodFilledFrame() {
    constexpr std::uint32_t NullBrush = 0x80000005, Surface = 1;
    return EmfWriter()
        .Add(EmrCreatePen, {1, 0, 1, 0, Black})
        .Add(EmrSelectObject, {1})
        .Add(EmrSelectObject, {NullBrush})
        .Add(EmrRectangle, {10, 10, 49, 39})
        .Add(EmrCreateBrushIndirect, {2, BsSolid, Red, 0})
        .Add(EmrSelectObject, {2})
        .Add(EmrExtFloodFill, {30, 30, 0xFFFFFF, Surface})
        .Build();
}

}  // namespace pixaro::test
