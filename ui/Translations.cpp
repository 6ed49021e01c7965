/*
 * Loads the toolkit's German texts from a folder and hands them to the application object.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pixaro {

QString ToolkitTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallGermanTranslations(const QString& folder) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // Set before the load, so German number and date formats apply even when false is returned.
    QLocale::setDefault(german);
    // Kept for the run: the application only borrows it.
    static QTranslator toolkit;
    if (!toolkit.load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) return false;
    return QCoreApplication::installTranslator(&toolkit);
}

}  // namespace pixaro
