#include "picture/metafile/Fonts.h"

#include <algorithm>
#include <array>

#include <QFontDatabase>
#include <QStringDecoder>

namespace pixaro::metafile {

namespace {

constexpr std::uint8_t FamilyRoman = 0x10, FamilyModern = 0x30;
constexpr std::uint8_t FixedPitch = 0x01;

// Code page 1252 at 0x80..0x9F; the rest is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Symbol font's characters 0x20..0xFF as Unicode.
constexpr std::array<char16_t, 224> SymbolToUnicode = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0020,
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020,  // 0x80
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020,
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020,  // 0x90
    0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020, 0x0020,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // 0xE0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0020, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,  // 0xF0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0020};

// Wingdings' characters 0x20..0xFF as Unicode.
constexpr std::array<char32_t, 224> WingdingsToUnicode = {
    0x0020,  0x1F589, 0x2702,  0x2701,  0x1F453, 0x1F56D, 0x1F56E, 0x1F56F,  // 0x20
    0x1F57F, 0x2706,  0x1F582, 0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED,  // 0x28
    0x1F4C1, 0x1F4C2, 0x1F4C4, 0x1F5CF, 0x1F5D0, 0x1F5C4, 0x231B,  0x1F5AE,  // 0x30
    0x1F5B0, 0x1F5B2, 0x1F5B3, 0x1F5B4, 0x1F5AB, 0x1F5AC, 0x2707,  0x270D,   // 0x38
    0x1F58E, 0x270C,  0x1F44C, 0x1F44D, 0x1F44E, 0x261C,  0x261E,  0x261D,   // 0x40
    0x261F,  0x1F590, 0x263A,  0x1F610, 0x2639,  0x1F4A3, 0x2620,  0x1F3F3,  // 0x48
    0x1F3F1, 0x2708,  0x263C,  0x1F4A7, 0x2744,  0x1F546, 0x271E,  0x1F548,  // 0x50
    0x2720,  0x2721,  0x262A,  0x262F,  0x0950,  0x2638,  0x2648,  0x2649,   // 0x58
    0x264A,  0x264B,  0x264C,  0x264D,  0x264E,  0x264F,  0x2650,  0x2651,   // 0x60
    0x2652,  0x2653,  0x1F670, 0x1F675, 0x25CF,  0x1F53E, 0x25A0,  0x25A1,   // 0x68
    0x1F790, 0x2751,  0x2752,  0x2B27,  0x29EB,  0x25C6,  0x2756,  0x2B25,   // 0x70
    0x2327,  0x2BB9,  0x2318,  0x1F3F5, 0x1F3F6, 0x1F676, 0x1F677, 0x0020,   // 0x78
    0x24EA,  0x2460,  0x2461,  0x2462,  0x2463,  0x2464,  0x2465,  0x2466,   // 0x80
    0x2467,  0x2468,  0x2469,  0x24FF,  0x2776,  0x2777,  0x2778,  0x2779,   // 0x88
    0x277A,  0x277B,  0x277C,  0x277D,  0x277E,  0x277F,  0x1F662, 0x1F660,  // 0x90
    0x1F661, 0x1F663, 0x1F65E, 0x1F65C, 0x1F65D, 0x1F65F, 0x00B7,  0x2022,   // 0x98
    0x25AA,  0x26AA,  0x1F786, 0x1F788, 0x25C9,  0x25CE,  0x1F53F, 0x25AA,   // 0xA0
    0x25FB,  0x1F7C2, 0x2726,  0x2605,  0x2736,  0x2734,  0x2739,  0x2735,   // 0xA8
    0x2BD0,  0x2316,  0x27E1,  0x2311,  0x2BD1,  0x272A,  0x2730,  0x1F550,  // 0xB0
    0x1F551, 0x1F552, 0x1F553, 0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558,  // 0xB8
    0x1F559, 0x1F55A, 0x1F55B, 0x2BB0,  0x2BB1,  0x2BB2,  0x2BB3,  0x2BB4,   // 0xC0
    0x2BB5,  0x2BB6,  0x2BB7,  0x1F668, 0x1F66A, 0x1F669, 0x1F66B, 0x1F65A,  // 0xC8
    0x1F658, 0x1F659, 0x1F65B, 0x1F664, 0x1F665, 0x232B,  0x2326,  0x2B98,   // 0xD0
    0x2B9A,  0x2B99,  0x2B9B,  0x2B88,  0x2B8A,  0x2B89,  0x2B8B,  0x1F868,  // 0xD8
    0x1F86A, 0x1F869, 0x1F86B, 0x1F86C, 0x1F86D, 0x1F86F, 0x1F86E, 0x1F878,  // 0xE0
    0x1F87A, 0x1F879, 0x1F87B, 0x1F87C, 0x1F87D, 0x1F87F, 0x1F87E, 0x21E6,   // 0xE8
    0x21E8,  0x21E7,  0x21E9,  0x2B04,  0x21F3,  0x2B00,  0x2B01,  0x2B03,   // 0xF0
    0x2B02,  0x1F8AC, 0x1F8AD, 0x1F5F6, 0x2714,  0x1F5F7, 0x1F5F9, 0x229E,   // 0xF8
};

// A face matches a name it equals or starts with ("Garamond Italic" is a Garamond).
bool NamedLike(const QString& face, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (face.startsWith(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

enum class SymbolSet { None, Symbol, Wingdings, OwnFace };

// Which table a font's characters go through. Wingdings 2 and 3 and Webdings have their own
// pictures; they are drawn with their own face, when it is installed, from the private use
// range.
SymbolSet SymbolSetOf(const LogicalFont& font) {
    const QString face = font.face.trimmed();
    if (NamedLike(face, {"Wingdings 2", "Wingdings 3", "Webdings"})) return SymbolSet::OwnFace;
    if (NamedLike(face, {"Wingdings"})) return SymbolSet::Wingdings;
    if (font.charset == SymbolCharset ||
        face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return SymbolSet::Symbol;
    return SymbolSet::None;
}

// The Symbol font's metric-compatible stand-in. It is addressed in Symbol's own codes, so its
// Greek letters and bracket pieces come with Symbol's widths.
constexpr const char* SymbolFace = "Standard Symbols PS";

bool SymbolFaceInstalled() {
    static const bool installed = QFontDatabase::hasFamily(QLatin1String(SymbolFace));
    return installed;
}

bool EastAsian(std::uint8_t charset) {
    return charset == 128 || charset == 129 || charset == 130 || charset == 134 || charset == 136;
}

// The code page of a character set; null for code page 1252 and the symbol sets.
const char* CodePageOf(std::uint8_t charset) {
    switch (charset) {
        case 77:
            return "macintosh";
        case 128:
            return "Shift_JIS";
        case 129:
            return "windows-949";
        case 134:
            return "GBK";
        case 136:
            return "Big5";
        case 161:
            return "windows-1253";
        case 162:
            return "windows-1254";
        case 163:
            return "windows-1258";
        case 177:
            return "windows-1255";
        case 178:
            return "windows-1256";
        case 186:
            return "windows-1257";
        case 204:
            return "windows-1251";
        case 222:
            return "windows-874";
        case 238:
            return "windows-1250";
        case 255:
            return "IBM437";
        default:
            return nullptr;
    }
}

}  // namespace

QString MappedFamily(const LogicalFont& font) {
    if (SymbolSetOf(font) == SymbolSet::Wingdings) return QStringLiteral("Symbola");
    if (SymbolSetOf(font) == SymbolSet::Symbol && SymbolFaceInstalled())
        return QLatin1String(SymbolFace);
    if (SymbolSetOf(font) == SymbolSet::OwnFace) {
        for (const char* name : {"Wingdings 2", "Wingdings 3", "Webdings"})
            if (NamedLike(font.face.trimmed(), {name})) return QLatin1String(name);
    }
    if (EastAsian(font.charset)) return QStringLiteral("WenQuanYi Micro Hei");
    const QString face = font.face.trimmed();
    if (NamedLike(face, {"Courier New", "Courier", "Lucida Console", "Consolas", "Fixedsys",
                         "Terminal", "Liberation Mono"}))
        return QStringLiteral("Liberation Mono");
    if (NamedLike(face, {"Times New Roman", "Times", "Tms Rmn", "MS Serif", "Georgia", "Cambria",
                         "Symbol", "MT Extra", "Book Antiqua", "Garamond", "Palatino",
                         "Century Schoolbook", "Bookman", "Liberation Serif"}))
        return QStringLiteral("Liberation Serif");
    if (NamedLike(face, {"Arial", "Helvetica", "MS Sans Serif", "Microsoft Sans Serif", "Tahoma",
                         "Verdana", "Segoe UI", "Calibri", "System", "Liberation Sans"}))
        return QStringLiteral("Liberation Sans");
    const std::uint8_t family = font.pitchAndFamily & 0xF0;
    if (family == FamilyModern || (font.pitchAndFamily & 0x03) == FixedPitch)
        return QStringLiteral("Liberation Mono");
    if (family == FamilyRoman) return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Sans");
}

std::optional<double> OwnAverageWidthPerEm(const LogicalFont& font) {
    constexpr double SymbolAveragePerEm = 0.575;
    if (SymbolSetOf(font) == SymbolSet::Symbol) return SymbolAveragePerEm;
    return {};
}

namespace {

// A character of the Symbol font in the code its stand-in knows it by: its own code, a
// blank for the codes Symbol leaves empty, and for Unicode the code Symbol has it at.
QChar SymbolFaceCode(char32_t code, bool table) {
    if (table) return SymbolToUnicode[code - 0x20] == u' ' ? QChar(u' ') : QChar(code);
    const auto* found = std::find(SymbolToUnicode.begin(), SymbolToUnicode.end(), code);
    if (found == SymbolToUnicode.end()) return QChar(u' ');
    return QChar(static_cast<char16_t>(0x20 + (found - SymbolToUnicode.begin())));
}

// One code of a symbol font, also one in the private-use range, as the character it is drawn
// with: Unicode, or Symbol's own code where its stand-in takes those.
QString SymbolCharacter(char32_t code, SymbolSet set) {
    if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
    const bool table = code >= 0x20 && code <= 0xFF;
    switch (set) {
        case SymbolSet::Symbol:
            if (SymbolFaceInstalled()) return QString(SymbolFaceCode(code, table));
            return QString(QChar(table ? SymbolToUnicode[code - 0x20] : code));
        case SymbolSet::Wingdings: {
            const char32_t mapped = table ? WingdingsToUnicode[code - 0x20] : code;
            return QString::fromUcs4(&mapped, 1);
        }
        case SymbolSet::OwnFace:
            return QString(QChar(static_cast<char16_t>(table ? 0xF000 + code : code)));
        default:
            return QString::fromUcs4(&code, 1);
    }
}

void Append(DecodedText& decoded, const QString& units, std::size_t bytes) {
    for (qsizetype i = 0; i < units.size(); ++i) {
        decoded.text.append(units[i]);
        decoded.bytesPerUnit.push_back(i == 0 ? bytes : 0);
    }
}

}  // namespace

DecodedText DecodeAnsiText(const ByteView& bytes, const LogicalFont& font) {
    DecodedText decoded;
    const SymbolSet set = SymbolSetOf(font);
    const char* codePage = set == SymbolSet::None ? CodePageOf(font.charset) : nullptr;
    QStringDecoder decoder(codePage ? codePage : "");
    if (codePage && decoder.isValid()) {
        // Byte by byte, so that each character knows how many bytes it took.
        std::size_t pending = 0;
        for (std::size_t i = 0; i < bytes.Size(); ++i) {
            const char byte = static_cast<char>(bytes.U8(i));
            const QString units = decoder.decode(QByteArrayView(&byte, 1));
            ++pending;
            if (units.isEmpty()) continue;
            Append(decoded, units, pending);
            pending = 0;
        }
        if (pending > 0) Append(decoded, QString(QChar::ReplacementCharacter), pending);
        return decoded;
    }
    for (std::size_t i = 0; i < bytes.Size(); ++i) {
        const std::uint8_t byte = bytes.U8(i);
        if (set != SymbolSet::None)
            Append(decoded, SymbolCharacter(byte, set), 1);
        else if (byte >= 0x80 && byte < 0xA0)
            Append(decoded, QString(QChar(Cp1252High[byte - 0x80])), 1);
        else
            Append(decoded, QString(QChar(byte)), 1);
    }
    return decoded;
}

QString MapSymbolText(const QString& text, const LogicalFont& font) {
    const SymbolSet set = SymbolSetOf(font);
    if (set == SymbolSet::None) return text;
    QString mapped;
    for (const QChar c : text) mapped += SymbolCharacter(c.unicode(), set);
    return mapped;
}

std::vector<double> AdvancesPerUnit(const std::vector<double>& perByte,
                                    const std::vector<std::size_t>& bytesPerUnit) {
    std::vector<double> result;
    std::size_t at = 0;
    for (std::size_t bytes : bytesPerUnit) {
        double sum = 0;
        for (std::size_t i = 0; i < bytes && at < perByte.size(); ++i) sum += perByte[at++];
        result.push_back(sum);
    }
    return result;
}

}  // namespace pixaro::metafile
