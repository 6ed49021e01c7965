#pragma once

#include <QString>

class QImage;

namespace pixaro::demo {

// Writes the picture as a single-frame GIF, reduced to at most 256 colours.
// Returns false (after saying why on stderr) when the file cannot be written.
bool WriteGif(const QImage& picture, const QString& path);

}  // namespace pixaro::demo
