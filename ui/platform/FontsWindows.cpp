#include <QFontDatabase>
#include <QStringList>

#include "ui/Fonts.h"

namespace pixaro {

// Installed families by their own names, not through the system's substitutes.
bool HasOwnFontFamily(const QString& windowsFamily) {
    return QFontDatabase::families().contains(windowsFamily, Qt::CaseInsensitive);
}

}  // namespace pixaro
