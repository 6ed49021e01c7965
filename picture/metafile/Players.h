#pragma once

#include "picture/metafile/Canvas.h"

namespace pixaro::metafile {

// Play the records that follow the header onto the canvas. Damaged records are skipped,
// a record that runs past the end of the file ends the playing.
void PlayWmf(const ByteView& file, const Header& header, Canvas& canvas);
void PlayEmf(const ByteView& file, const Header& header, Canvas& canvas);

// A colour reference: red, green, blue in the low three bytes.
inline QColor ColorRef(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace pixaro::metafile
