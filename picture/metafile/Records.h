#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QColor>
#include <QString>
#include <QTransform>

#include "picture/ByteView.h"
#include "picture/metafile/Fonts.h"
#include "picture/metafile/Header.h"

namespace pixaro::metafile {

// A colour reference: red, green, blue in the low three bytes.
inline QColor ColorRef(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// How a format stores a LOGFONT: its five numbers in 16 or 32 bits, its face name in 8-bit or
// UTF-16 characters.
struct LogFontLayout {
    std::size_t numberSize;
    std::size_t charSize;
};
inline constexpr LogFontLayout WmfLogFont{2, 1}, EmfLogFont{4, 2};

// The LOGFONT at the start of `bytes`. Its face name ends at its terminator, after 32
// characters or with the bytes.
LogicalFont ReadLogFont(const ByteView& bytes, LogFontLayout layout);

// An XFORM, the six floats of a world transform, as EMF and EMF+ records store it.
QTransform XFormAt(const ByteView& bytes, std::size_t offset);

// What became of one record when it was played.
enum class RecordOutcome { Played, NotPlayed, Damaged };

struct RecordEvent {
    std::size_t offset = 0;
    std::uint32_t type = 0;
    RecordOutcome outcome = RecordOutcome::Played;
};

// Told about every record, for the record dump of the fidelity tool.
using RecordLog = std::function<void(const RecordEvent&)>;

// The record type's name as the format documents it ("EMR_RECTANGLE", "META_LINETO").
QString RecordName(Format format, std::uint32_t type);

}  // namespace pixaro::metafile
