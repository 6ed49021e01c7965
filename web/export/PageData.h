#pragma once

#include <QJsonObject>
#include <QString>

#include "catalogue/Commands.h"

namespace pixaro::web {

// The window's design and texts as the page reads them: the same places, captions, names and
// times as the program's window, from the same source.
QJsonObject WindowData();

// How the page's data names when a command's keys work.
QString KeysWorkName(KeysWork when);

}  // namespace pixaro::web
