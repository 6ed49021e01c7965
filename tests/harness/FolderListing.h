#pragma once

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace pixaro::test {

// Every entry below `folder` with its size and modification time, sorted: two listings are
// equal when nothing was written, added or removed.
inline QStringList FolderListing(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

}  // namespace pixaro::test
