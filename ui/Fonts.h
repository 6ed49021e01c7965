#pragma once

#include <QFont>

namespace pixaro {

// The window fonts are asked for by their Windows names; each that the system lacks goes to its
// metric-compatible Liberation font (fontconfig would give DejaVu Sans for "MS Sans Serif").
void InstallFontSubstitutions();

// Whether the system has a font of this Windows family itself. Each system has its own source
// file in ui/platform/.
bool HasOwnFontFamily(const QString& windowsFamily);

// A font by family and the toolkit's character height in pixels (without internal leading).
QFont WindowsFont(const QString& family, int pixelHeight, bool bold = false,
                  bool underline = false);

}  // namespace pixaro
