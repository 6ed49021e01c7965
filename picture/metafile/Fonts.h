#pragma once

#include <cstdint>

#include <QFont>
#include <QString>

#include "picture/metafile/ByteView.h"

namespace pixaro::metafile {

// A logical font as the metafile describes it.
struct LogicalFont {
    double height = 0;      // logical units; negative: character height, positive: cell height
    double width = 0;       // average character width, 0 for the font's own
    double escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charset = 0;
    std::uint8_t pitchAndFamily = 0;
    QString face;
};

inline constexpr std::uint8_t SymbolCharset = 2;

// The installed font that stands in for the metafile's face: Liberation Sans, Serif or Mono,
// chosen by name and, for unknown names, by the family bits.
QString MappedFamily(const LogicalFont& font);

// True when the font's characters are in the Symbol font's own encoding.
bool UsesSymbolEncoding(const LogicalFont& font);

// Text of the given font into Unicode: 8-bit text in code page 1252, Symbol characters
// (also those in the private-use range U+F020..U+F0FF) mapped to what they show.
QString DecodeAnsiText(const ByteView& bytes, const LogicalFont& font);
QString MapSymbolText(const QString& text, const LogicalFont& font);

}  // namespace pixaro::metafile
