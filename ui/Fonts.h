#pragma once

#include <QFont>

namespace pixaro {

// The window fonts are asked for by their Windows names; send each to its metric-compatible
// Liberation font (fontconfig would give DejaVu Sans for "MS Sans Serif").
void InstallFontSubstitutions();

// A font by family and the toolkit's character height in pixels (without internal leading).
QFont WindowsFont(const QString& family, int pixelHeight, bool bold = false,
                  bool underline = false);

}  // namespace pixaro
