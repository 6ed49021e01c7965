#include "package/PrivateRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QSet>

#include "catalogue/ContentFolder.h"

namespace pixaro {

QString UsePrivateRuntime() {
    const QString runtime = QString::fromStdString(ProgramFolder()) + PrivateRuntimeName;
    if (!QFileInfo(runtime + "/plugins").isDir()) return {};
    // Replacing the list, not adding to it, also keeps QT_PLUGIN_PATH and Qt's own built-in
    // plugin folder out; the platform plugin has a variable of its own.
    QCoreApplication::setLibraryPaths({runtime + "/plugins"});
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    return runtime;
}

void AddPrivateFonts(const QString& runtime) {
    if (runtime.isEmpty()) return;
    // Reading a font takes milliseconds, so the system's own copy of a family is preferred.
    const QDir fonts(runtime + "/fonts");
    QFile list(fonts.filePath("families.tsv"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QList<QStringList> entries;  // file name, family
    QSet<QString> lacking;       // decided before any is added, which would change the answer
    while (!list.atEnd()) {
        const QStringList fields = QString::fromUtf8(list.readLine()).trimmed().split('\t');
        if (fields.size() != 2) continue;
        entries << fields;
        if (!QFontDatabase::hasFamily(fields[1])) lacking << fields[1];
    }
    for (const QStringList& entry : entries)
        if (lacking.contains(entry[1])) QFontDatabase::addApplicationFont(fonts.filePath(entry[0]));
}

}  // namespace pixaro
