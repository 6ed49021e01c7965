#pragma once

#include <optional>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include "picture/metafile/ClipState.h"
#include "picture/metafile/Fonts.h"

namespace pixaro::metafile {

// Text taller or wider than this many device pixels is not drawn: the toolkit renders glyphs at
// their size on the device, and the record that asks for more is damaged or hostile.
inline constexpr double MaxFontPixels = 20000;

inline constexpr int TaUpdateCp = 1, TaRight = 2, TaCenter = 6, TaBottom = 8, TaBaseline = 24;

// What the device context says about the next text.
struct TextStyle {
    LogicalFont font;
    int align = 0;
    double charExtra = 0;   // logical units after each character
    double breakExtra = 0;  // logical units spread over the break characters
    int breakCount = 0;
};

// A run of text in its own glyph space: x along the baseline, one unit one pixel of the
// chosen font size, the reference point at (0, 0).
struct TextLayout {
    QFont font;
    QTransform toDevice;          // glyph space to target pixels
    std::vector<double> offsets;  // each character's x; empty: the string in one piece
    QPointF start;                // where the first character's baseline starts
    QRectF background;            // the box an opaque background fills
    double logicalAdvance = 0;    // how far the run moves the current position
};

// Lays out `text` at `reference` (logical units). `advances` are the recorded distances from
// one character to the next, in logical units; without them the font's own are used. None
// when the run is too small or too large to draw.
std::optional<TextLayout> LayOutText(const QString& text, const std::vector<double>& advances,
                                     const TextStyle& style, const QTransform& mapping,
                                     QPointF reference);

// The font's average character width per em the way GDI's text metrics count it: the
// lower-case letters and the space, weighted by how often they occur in English text.
double AverageCharWidthPerEm(const QFont& font);

}  // namespace pixaro::metafile
