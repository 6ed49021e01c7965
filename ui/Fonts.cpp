/*
 * Maps the Windows font families the window asks for to Liberation fonts where the system lacks
 * them, and builds fonts by pixel height.
 */
#include "ui/Fonts.h"

#include <utility>

namespace pixaro {

void InstallFontSubstitutions() {
    // Each Windows family and its metric-compatible stand-in.
    const std::pair<QString, QString> standIns[] = {
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
    };
    // A family the system has itself is left alone, so its own font is used.
    for (const auto& [family, standIn] : standIns)
        if (!HasOwnFontFamily(family)) QFont::insertSubstitution(family, standIn);
}

QFont WindowsFont(const QString& family, int pixelHeight, bool bold, bool underline) {
    QFont font(family);
    // A size in pixels, unlike one in points, does not grow with the screen's dots per inch, so
    // captions keep fitting their fixed boxes.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

}  // namespace pixaro
