#include "ui/Fonts.h"

namespace pixaro {

// Fontconfig answers every name with some font, so asking would always say yes; the Windows
// families are no part of a Linux desktop.
bool HasOwnFontFamily(const QString&) { return false; }

}  // namespace pixaro
