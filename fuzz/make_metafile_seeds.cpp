// Writes the metafile fuzz target's seeds: for every record type of the players' record table,
// a small valid placeable or enhanced metafile that sets up a pen, a brush and a font and then
// holds that record with plausible parameters. The fuzzer starts from every record the players
// know instead of waiting to come across them. The dictionary must list the same records.
//   make_metafile_seeds <RecordTypes.h> <metafile.dict> <output folder>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "metafile/MetafileWriters.h"

namespace {

using namespace pixaro::metafile::wmf;
using namespace pixaro::metafile::emf;
using pixaro::Bytes;
using pixaro::test::EmfWriter;
using pixaro::test::WmfWriter;

// Record numbers by name, e.g. "wmf_LineTo" or "emf_EmrLineTo".
using RecordTypes = std::map<QString, std::uint32_t>;

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The enumerators of the table's "namespace wmf" and "namespace emf", prefixed by their format.
RecordTypes TableRecordTypes(const QString& table) {
    RecordTypes types;
    const QRegularExpression section(R"re(namespace (wmf|emf) \{(.*?)\n\})re",
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression enumerator(R"re(^\s*(\w+) = (0x[0-9A-Fa-f]+|\d+),)re",
                                        QRegularExpression::MultilineOption);
    for (auto formats = section.globalMatch(table); formats.hasNext();) {
        const auto format = formats.next();
        for (auto entries = enumerator.globalMatch(format.captured(2)); entries.hasNext();) {
            const auto entry = entries.next();
            types[format.captured(1) + "_" + entry.captured(1)] =
                entry.captured(2).toUInt(nullptr, 0);
        }
    }
    return types;
}

// The dictionary's "wmf_Name" and "emf_Name" entries, whose values are the record numbers as
// little-endian bytes.
RecordTypes DictionaryRecordTypes(const QString& dictionary) {
    RecordTypes types;
    const QRegularExpression entry(R"re(^((?:wmf|emf)_\w+)="((?:\\x[0-9A-Fa-f]{2})+)"$)re",
                                   QRegularExpression::MultilineOption);
    for (auto entries = entry.globalMatch(dictionary); entries.hasNext();) {
        const auto match = entries.next();
        std::uint32_t number = 0;
        const QStringList bytes = match.captured(2).split("\\x", Qt::SkipEmptyParts);
        for (qsizetype i = bytes.size() - 1; i >= 0; --i)
            number = number << 8 | bytes[i].toUInt(nullptr, 16);
        types[match.captured(1)] = number;
    }
    return types;
}

// A 2 × 2 bitmap of 24 bits a pixel: its information header, then its rows.
Bytes SmallDib() {
    const std::vector<std::uint32_t> header = {40, 2, 2, 1 | 24 << 16, 0, 16, 0, 0, 0, 0};
    Bytes dib;
    for (std::uint32_t value : header)
        for (int shift = 0; shift < 32; shift += 8)
            dib.push_back(static_cast<std::uint8_t>(value >> shift));
    for (int row = 0; row < 2; ++row) {
        // A red pixel and a blue one (stored blue, green, red), then padding to four bytes.
        const std::array<std::uint8_t, 8> pixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
        dib.insert(dib.end(), pixels.begin(), pixels.end());
    }
    return dib;
}

template <typename Word>
std::vector<Word> Words(const Bytes& bytes) {
    std::vector<Word> words(bytes.size() / sizeof(Word));
    std::memcpy(words.data(), bytes.data(), words.size() * sizeof(Word));
    return words;
}

template <typename Word>
std::vector<Word> Joined(std::vector<Word> first, const std::vector<Word>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Parameters of WMF record `function`: a count, then coordinates, for most; the layouts of
// the records that carry a bitmap or text.
std::vector<std::int16_t> WmfParameters(std::uint16_t function) {
    const auto dib = Words<std::int16_t>(SmallDib());
    constexpr std::int16_t RopLow = 0x0020, RopHigh = 0x00CC;  // copy the source
    switch (function) {
        case DibBitBlt:  // bit block transfer of a bitmap
            return Joined<std::int16_t>({RopLow, RopHigh, 0, 0, 2, 2, 10, 10}, dib);
        case DibStretchBlt:  // stretched transfer of a bitmap
            return Joined<std::int16_t>({RopLow, RopHigh, 2, 2, 0, 0, 100, 100, 10, 10}, dib);
        case StretchDib:  // stretched bitmap
            return Joined<std::int16_t>({RopLow, RopHigh, 0, 2, 2, 0, 0, 100, 100, 10, 10}, dib);
        case SetDibToDev:  // bitmap rows to the device
            return Joined<std::int16_t>({0, 2, 0, 0, 0, 2, 2, 10, 10}, dib);
        case DibCreatePatternBrush:  // pattern brush of a bitmap
            return Joined<std::int16_t>({5, 0}, dib);
        case ExtTextOut:  // text with options: y, x, length, options, then "Seed"
            return {200, 100, 4, 0, 'S' | 'e' << 8, 'e' | 'd' << 8};
        case TextOut:  // text: length, "Seed", y, x
            return {4, 'S' | 'e' << 8, 'e' | 'd' << 8, 200, 100};
        default:
            return {3, 10, 10, 200, 10, 100, 200, 300, 400, 20};
    }
}

// Parameters of EMF record `type`, after its type and size.
std::vector<std::uint32_t> EmfParameters(std::uint32_t type) {
    const auto dib = Words<std::uint32_t>(SmallDib());
    switch (type) {
        case EmrStretchDiBits:  // stretched bitmap: its information at 80, its bits at 120
            return Joined<std::uint32_t>(
                {0, 0, 100, 100, 10, 10, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 100, 100},
                dib);
        case EmrExtTextOutA:  // text in bytes: "Seed" at 76, advances at 80
        case EmrExtTextOutW:  // text in UTF-16: "Seed" at 76, advances at 84
            return Joined<std::uint32_t>(
                {0, 0, 200, 200, 1, EmfWriter::Float(1), EmfWriter::Float(1), 10, 50, 4, 76, 0, 0,
                 0, 0, 0, type == EmrExtTextOutA ? 80u : 84u},
                type == EmrExtTextOutA
                    ? std::vector<std::uint32_t>{0x64656553, 10, 10, 10, 10}
                    : std::vector<std::uint32_t>{0x00650053, 0x00640065, 10, 10, 10, 10});
        default:
            return {10, 10, 200, 150, 3, 20, 30, 40, 50, 60, 70, 80};
    }
}

Bytes WmfSeed(std::uint16_t function) {
    using namespace pixaro::test;
    WmfWriter writer;
    writer.Pen(0, 3, Red)
        .Brush(BsSolid, Blue, 0)
        .Font(-40, 0, "Arial")
        .Select(0)
        .Select(1)
        .Select(2);
    return writer.Add(function, WmfParameters(function)).Build();
}

Bytes EmfSeed(std::uint32_t type) {
    EmfWriter writer;
    std::vector<std::uint32_t> font = {3, static_cast<std::uint32_t>(-40), 0, 0, 0, 400, 0, 0};
    font.push_back('A' | 'r' << 16);
    font.push_back('i' | 'a' << 16);
    font.push_back('l');
    font.resize(8 + 16, 0);
    using namespace pixaro::test;
    writer.Add(EmrCreatePen, {1, 0, 3, 0, Red}).Add(EmrSelectObject, {1});
    writer.Add(EmrCreateBrushIndirect, {2, BsSolid, Blue, 0}).Add(EmrSelectObject, {2});
    writer.Add(EmrExtCreateFontIndirectW, font).Add(EmrSelectObject, {3});
    return writer.Add(type, EmfParameters(type)).Build();
}

bool Write(const QString& path, const Bytes& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(
            stderr, "usage: make_metafile_seeds <RecordTypes.h> <metafile.dict> <output folder>\n");
        return 2;
    }
    const RecordTypes types = TableRecordTypes(ReadText(QString::fromLocal8Bit(argv[1])));
    if (types.empty()) {
        std::fprintf(stderr, "no record types in %s\n", argv[1]);
        return 1;
    }
    if (DictionaryRecordTypes(ReadText(QString::fromLocal8Bit(argv[2]))) != types) {
        std::fprintf(stderr, "the record entries of %s differ from the record types in %s\n",
                     argv[2], argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[3]));
    if (!out.mkpath(".")) return 1;
    for (const auto& [name, number] : types) {
        const bool wmf = name.startsWith("wmf_");
        const Bytes seed = wmf ? WmfSeed(static_cast<std::uint16_t>(number)) : EmfSeed(number);
        if (!Write(out.filePath(name + (wmf ? ".wmf" : ".emf")), seed)) return 1;
    }
    return 0;
}
