#pragma once

#include <QByteArray>
#include <QString>

namespace pixaro::web {

// The text of a file from the content folder: UTF-8 when it is valid UTF-8, Windows-1252
// otherwise, as the editors of the folder's publishers write it.
QString DecodeContentText(const QByteArray& bytes);

// A page that shows `text` as it is, every character a character (never markup), under the
// file's name as its title. The page runs no script and loads nothing.
QByteArray TextPage(const QString& fileName, const QString& text);

}  // namespace pixaro::web
