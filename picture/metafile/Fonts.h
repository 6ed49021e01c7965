#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QFont>
#include <QString>

#include "picture/ByteView.h"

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
// chosen by name and, for unknown names, by the family bits; a Chinese, Japanese or Korean
// character set takes WenQuanYi Micro Hei, the pictures of Wingdings, Wingdings 2 and 3 and
// Webdings Symbola, and the Symbol font Standard Symbols PS, which has its widths.
QString MappedFamily(const LogicalFont& font);

// GDI's average character width per em for a face whose stand-in has other widths: the
// Symbol font's, 0.575 em (equation editors write 221 units as its width at their 384-unit
// size). None where the stand-in is metric-compatible and is measured instead.
std::optional<double> OwnAverageWidthPerEm(const LogicalFont& font);

// Text in a font's own encoding as Unicode, and how many bytes each UTF-16 unit came from
// (0 for the second half of a surrogate pair), so that per-byte advances can follow.
struct DecodedText {
    QString text;
    std::vector<std::size_t> bytesPerUnit;
};

// 8-bit text: the font's character set chooses the code page (the Windows code pages,
// Shift-JIS, GBK, Big5 and the Korean one); the Symbol font and the dingbat fonts their own
// tables.
DecodedText DecodeAnsiText(const ByteView& bytes, const LogicalFont& font);

// 16-bit text: the private-use range U+F020..U+F0FF of symbol fonts, and their low codes,
// through the Symbol font's or a dingbat font's table.
QString MapSymbolText(const QString& text, const LogicalFont& font);

// Per-byte advances summed into one for each UTF-16 unit.
std::vector<double> AdvancesPerUnit(const std::vector<double>& perByte,
                                    const std::vector<std::size_t>& bytesPerUnit);

}  // namespace pixaro::metafile
