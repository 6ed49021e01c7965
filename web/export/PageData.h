#pragma once

#include <QJsonObject>

namespace pixaro::web {

// The window's design and texts as the page reads them: the same places, captions, names and
// times as the program's window, from the same source.
QJsonObject WindowData();

}  // namespace pixaro::web
