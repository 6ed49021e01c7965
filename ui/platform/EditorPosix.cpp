#include "ui/Editor.h"

#include <QDir>
#include <QProcess>

#include "catalogue/ContentFolder.h"

namespace pixaro {

void StartEditor(const std::string& programFolder, const std::string& path) {
    const QString folder = QString::fromStdString(programFolder);
    if (!QDir::setCurrent(folder)) return;
    // The names are matched without regard to case; the application needs the real one.
    const std::string onDisk = ResolveOnDisk(path);
    const QString file = QString::fromStdString(onDisk.empty() ? path : onDisk);
    QProcess::startDetached(QStringLiteral("xdg-open"), {file}, folder);
}

}  // namespace pixaro
