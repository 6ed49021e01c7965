#pragma once

#include <QByteArray>
#include <QColor>
#include <QPolygon>
#include <QRect>
#include <cstdint>
#include <vector>

namespace pixaro::demo {

// Records a small placeable Windows metafile. Logical coordinates are pixels: the
// bounding box says width × height at 96 pixels per inch, so that is its natural size.
class WmfWriter {
  public:
    WmfWriter(int width, int height);

    // Makes a new object current and deletes the one it replaces, so that no selected
    // object is ever deleted and the object table stays small.
    void UseBrush(const QColor& colour);
    void UsePen(const QColor& colour, int width);
    void UseFont(int height, bool bold, const QByteArray& face);

    void SetTextColour(const QColor& colour);
    void SetTransparentText();
    void Rectangle(const QRect& box);
    void RoundRectangle(const QRect& box, int cornerWidth, int cornerHeight);
    void Ellipse(const QRect& box);
    void Polygon(const QPolygon& points);
    // Text in the font's code page (Windows-1252), top-left aligned at the point.
    void TextOut(QPoint at, const QByteArray& text);

    // The whole file: placeable header, standard header, the records and the end record.
    QByteArray Finish() const;

  private:
    enum Kind { kBrush, kPen, kFont, kKinds };

    void Record(std::uint16_t function, const std::vector<std::int16_t>& words);
    // Objects take the lowest free slot of the object table, as players expect.
    int TakeSlot();
    void MakeCurrent(Kind kind, std::uint16_t function, const std::vector<std::int16_t>& words);
    static std::vector<std::int16_t> ColourWords(const QColor& colour);

    int width_;
    int height_;
    std::vector<std::uint16_t> records_;  // little-endian words, as they go to the file
    std::uint32_t largestRecord_ = 3;
    std::vector<bool> slots_;
    int current_[kKinds] = {-1, -1, -1};
};

}  // namespace pixaro::demo
