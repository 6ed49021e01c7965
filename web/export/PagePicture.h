#pragma once

#include <QJsonObject>
#include <QString>

#include "catalogue/ContentFolder.h"

namespace pixaro::web {

// Where the page's files go, relative to the exported folder.
namespace paths {
inline const QString Assets = QStringLiteral("pixaro-web");
inline const QString Originals = QStringLiteral("Bilder");
inline const QString Previews = QStringLiteral("pixaro-web/preview");
inline const QString Naturals = QStringLiteral("pixaro-web/natural");
inline const QString Copies = QStringLiteral("pixaro-web/copy");
}  // namespace paths

// The print box: an A4 portrait page less its margins, in CSS pixels (96 a inch).
inline constexpr int PrintBoxWidth = 755;
inline constexpr int PrintBoxHeight = 1084;
inline const QString PrintMargin = QStringLiteral("5mm");

// Draws one picture for the page as the viewer draws it, and writes its files into `folder`
// under `key` (its number, or "prize"): the original as it is, the previews at 1 and 2 device
// pixels a window pixel, the natural size where a browser could not show the original as the
// viewer does, and the original's bytes for Copy. Returns the picture's entry in the page's
// data; a picture the viewer fails to show gets an entry with the viewer's error text.
// Throws std::runtime_error when a file cannot be written.
QJsonObject ExportPicture(const PictureFile& file, const QString& key, const QString& folder);

}  // namespace pixaro::web
