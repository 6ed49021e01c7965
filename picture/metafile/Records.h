#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QColor>
#include <QString>

#include "picture/ByteView.h"
#include "picture/metafile/Fonts.h"
#include "picture/metafile/Header.h"

namespace pixaro::metafile {

// A colour reference: red, green, blue in the low three bytes.
inline QColor ColorRef(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The eight bytes of a logical font that both formats store alike (italic, underline,
// strike-out, character set, three we do not use, pitch and family) from `offset`.
void ReadFontFlags(const ByteView& bytes, std::size_t offset, LogicalFont& font);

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
