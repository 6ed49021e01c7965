#include "picture/metafile/Fonts.h"

#include <algorithm>
#include <array>

#include <QFontDatabase>
#include <QStringDecoder>

#include "picture/metafile/DingbatTables.h"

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

// A face matches a name it equals or starts with ("Garamond Italic" is a Garamond).
bool NamedLike(const QString& face, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (face.startsWith(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

enum class SymbolSet { None, Symbol, Wingdings, Wingdings2, Wingdings3, Webdings };

// Which table a font's characters go through.
SymbolSet SymbolSetOf(const LogicalFont& font) {
    const QString face = font.face.trimmed();
    if (NamedLike(face, {"Wingdings 2"})) return SymbolSet::Wingdings2;
    if (NamedLike(face, {"Wingdings 3"})) return SymbolSet::Wingdings3;
    if (NamedLike(face, {"Wingdings"})) return SymbolSet::Wingdings;
    if (NamedLike(face, {"Webdings"})) return SymbolSet::Webdings;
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
    const SymbolSet set = SymbolSetOf(font);
    if (set == SymbolSet::Symbol) {
        if (SymbolFaceInstalled()) return QLatin1String(SymbolFace);
    } else if (set != SymbolSet::None) {
        return QStringLiteral("Symbola");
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

const std::array<char32_t, 224>& DingbatTable(SymbolSet set) {
    switch (set) {
        case SymbolSet::Wingdings2:
            return Wingdings2ToUnicode;
        case SymbolSet::Wingdings3:
            return Wingdings3ToUnicode;
        case SymbolSet::Webdings:
            return WebdingsToUnicode;
        default:
            return WingdingsToUnicode;
    }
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
        case SymbolSet::None:
            return QString::fromUcs4(&code, 1);
        default: {
            const char32_t mapped = table ? DingbatTable(set)[code - 0x20] : code;
            return QString::fromUcs4(&mapped, 1);
        }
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
