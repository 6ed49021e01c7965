/*
 * Builds a placeable Windows metafile in memory. Drawing calls append records of 16-bit words to a
 * list, and Finish puts the two headers, which need the final totals, in front of a copy of it.
 * Pens, brushes and fonts are referred to by slot number, so the writer tracks which slots are
 * taken just as a player will when it creates the objects. Colours, tools and text settings
 * therefore have to be chosen before the shapes that use them.
 */
#include "assets/demo/WmfWriter.h"

#include <algorithm>

#include "picture/metafile/RecordTypes.h"

namespace pixaro::demo {

namespace {

namespace wmf = pixaro::metafile::wmf;

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int kTwipsPerInch = 1440;
// 1440 / 96 = 15 twips per pixel, so a picture 640 pixels wide is 9600 twips wide.
constexpr int kTwipsPerPixel = kTwipsPerInch / 96;

// Low byte first, as the format demands, whatever the byte order of the machine.
void PutWord(QByteArray& out, std::uint16_t word) {
    out.append(static_cast<char>(word & 0xFF));
    out.append(static_cast<char>(word >> 8));
}

// Low word first: 0x9AC6CDD7 becomes the bytes D7 CD C6 9A.
void PutLong(QByteArray& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

std::int16_t Short(int value) { return static_cast<std::int16_t>(value); }

// Bytes packed two to a word, low byte first, padded with a zero byte.
std::vector<std::int16_t> PackBytes(const QByteArray& bytes) {
    std::vector<std::int16_t> words;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<std::uint8_t>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
        words.push_back(static_cast<std::int16_t>(low | (high << 8)));
    }
    return words;
}

}  // namespace

// A window as large as the picture makes one logical unit one pixel. The parameters are stored in
// reverse, height before width.
WmfWriter::WmfWriter(int width, int height) : width_(width), height_(height) {
    Record(wmf::SetWindowOrg, {0, 0});
    Record(wmf::SetWindowExt, {Short(height), Short(width)});
}

// Red in the low byte, green in the high byte, blue in a second word: (200, 40, 80) gives 0x28C8
// and 0x0050.
std::vector<std::int16_t> WmfWriter::ColourWords(const QColor& colour) {
    return {static_cast<std::int16_t>(colour.red() | (colour.green() << 8)),
            static_cast<std::int16_t>(colour.blue())};
}

void WmfWriter::Record(std::uint16_t function, const std::vector<std::int16_t>& words) {
    // The size counts words and includes itself and the function number: two parameters make 5.
    const auto size = static_cast<std::uint32_t>(3 + words.size());
    largestRecord_ = std::max(largestRecord_, size);
    records_.push_back(static_cast<std::uint16_t>(size & 0xFFFF));
    records_.push_back(static_cast<std::uint16_t>(size >> 16));
    records_.push_back(function);
    for (const std::int16_t word : words) records_.push_back(static_cast<std::uint16_t>(word));
}

// Takes the lowest free slot because a player numbers new objects the same way; any other choice
// would make later records select the wrong object. The list grows and does not shrink, so its
// length is the peak number of objects alive at once.
int WmfWriter::TakeSlot() {
    const auto free = std::find(slots_.begin(), slots_.end(), false);
    if (free != slots_.end()) {
        *free = true;
        return static_cast<int>(free - slots_.begin());
    }
    slots_.push_back(true);
    return static_cast<int>(slots_.size() - 1);
}

// The new object is selected before the old one is deleted, since an object in use must not be
// deleted. With brushes alone, the first gets slot 0, the second slot 1, and the third slot 0
// again.
void WmfWriter::MakeCurrent(Kind kind, std::uint16_t function,
                            const std::vector<std::int16_t>& words) {
    Record(function, words);
    const int object = TakeSlot();
    Record(wmf::SelectObject, {Short(object)});
    int& current = current_[kind];
    if (current >= 0) {
        Record(wmf::DeleteObject, {Short(current)});
        slots_[static_cast<std::size_t>(current)] = false;
    }
    current = object;
}

void WmfWriter::UseBrush(const QColor& colour) {
    std::vector<std::int16_t> words{0};  // solid style
    const auto rgb = ColourWords(colour);
    words.insert(words.end(), rgb.begin(), rgb.end());
    words.push_back(0);  // no hatch
    MakeCurrent(kBrush, wmf::CreateBrushIndirect, words);
}

void WmfWriter::UsePen(const QColor& colour, int width) {
    std::vector<std::int16_t> words{0, Short(width), 0};  // solid style, width as a point
    const auto rgb = ColourWords(colour);
    words.insert(words.end(), rgb.begin(), rgb.end());
    MakeCurrent(kPen, wmf::CreatePenIndirect, words);
}

void WmfWriter::UseFont(int height, bool bold, const QByteArray& face) {
    // Height, width, escapement, orientation, weight; then italic, underline, strike-out,
    // character set (Western), output precision, clip precision, quality, pitch and family.
    std::vector<std::int16_t> words{Short(-height), 0, 0, 0, Short(bold ? 700 : 400)};
    // The explicit length is needed because the text contains zero bytes.
    const QByteArray flags("\0\0\0\0\0\0\2\x22", 8);
    const auto packedFlags = PackBytes(flags);
    words.insert(words.end(), packedFlags.begin(), packedFlags.end());
    // 31 characters and the terminator fill the 32 bytes a face name may have.
    QByteArray name = face.left(31);
    name.append('\0');
    const auto packedName = PackBytes(name);
    words.insert(words.end(), packedName.begin(), packedName.end());
    MakeCurrent(kFont, wmf::CreateFontIndirect, words);
}

void WmfWriter::SetTextColour(const QColor& colour) {
    Record(wmf::SetTextColor, ColourWords(colour));
}

// Mode 1 is transparent: the gaps between letters keep the picture behind them.
void WmfWriter::SetTransparentText() { Record(wmf::SetBkMode, {1}); }

// Box records list their corners bottom-right first; the right and bottom edges are
// exclusive, as in the platform's drawing calls.
void WmfWriter::Rectangle(const QRect& box) {
    // QRect::bottom() is the last row inside the box, so one is added: top 10 and height 20 give
    // 29, stored as 30.
    Record(wmf::Rectangle,
           {Short(box.bottom() + 1), Short(box.right() + 1), Short(box.top()), Short(box.left())});
}

void WmfWriter::RoundRectangle(const QRect& box, int cornerWidth, int cornerHeight) {
    Record(wmf::RoundRect, {Short(cornerHeight), Short(cornerWidth), Short(box.bottom() + 1),
                            Short(box.right() + 1), Short(box.top()), Short(box.left())});
}

void WmfWriter::Ellipse(const QRect& box) {
    Record(wmf::Ellipse,
           {Short(box.bottom() + 1), Short(box.right() + 1), Short(box.top()), Short(box.left())});
}

void WmfWriter::Polygon(const QPolygon& points) {
    // The point count comes first and, unlike in the box records, x precedes y.
    std::vector<std::int16_t> words{Short(static_cast<int>(points.size()))};
    for (const QPoint& point : points) {
        words.push_back(Short(point.x()));
        words.push_back(Short(point.y()));
    }
    Record(wmf::Polygon, words);
}

void WmfWriter::TextOut(QPoint at, const QByteArray& text) {
    // The length is the byte count before padding, which tells a player to ignore the filler byte
    // of an odd text.
    std::vector<std::int16_t> words{Short(static_cast<int>(text.size()))};
    const auto packed = PackBytes(text);
    words.insert(words.end(), packed.begin(), packed.end());
    words.push_back(Short(at.y()));
    words.push_back(Short(at.x()));
    Record(wmf::TextOut, words);
}

QByteArray WmfWriter::Finish() const {
    // Working on a copy keeps the writer unchanged, so drawing can go on after Finish. The closing
    // record of 3 words cannot be the largest, as the constructor already wrote records of 5.
    std::vector<std::uint16_t> body = records_;
    body.insert(body.end(), {3, 0, wmf::Eof});

    QByteArray placeable;
    PutLong(placeable, kPlaceableKey);
    PutWord(placeable, 0);  // no handle
    // Left, top, right and bottom in twips. A side of 2184 pixels, 32760 twips, is the longest
    // that fits a signed 16-bit edge.
    for (const int edge : {0, 0, width_ * kTwipsPerPixel, height_ * kTwipsPerPixel}) {
        PutWord(placeable, static_cast<std::uint16_t>(edge));
    }
    PutWord(placeable, kTwipsPerInch);
    PutLong(placeable, 0);
    // XOR of the ten words written so far; it has to be computed before it is appended itself.
    std::uint16_t checksum = 0;
    for (qsizetype i = 0; i < placeable.size(); i += 2) {
        checksum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(placeable[i]) |
                                               (static_cast<std::uint8_t>(placeable[i + 1]) << 8));
    }
    PutWord(placeable, checksum);

    QByteArray file = placeable;
    constexpr std::uint16_t kHeaderWords = 9;
    PutWord(file, 1);  // in memory
    PutWord(file, kHeaderWords);
    PutWord(file, 0x0300);
    // The size in words covers this header and the records but not the 22 placeable bytes in
    // front.
    PutLong(file, static_cast<std::uint32_t>(kHeaderWords + body.size()));
    // Tells a player how many object slots to reserve.
    PutWord(file, static_cast<std::uint16_t>(slots_.size()));
    PutLong(file, largestRecord_);
    PutWord(file, 0);
    for (const std::uint16_t word : body) PutWord(file, word);
    return file;
}

}  // namespace pixaro::demo
