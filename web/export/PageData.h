#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "catalogue/Commands.h"
#include "catalogue/SlideShowSetting.h"

namespace pixaro::web {

// The window's design and texts as the page reads them: the same places, captions, names and
// times as the program's window, from the same source.
QJsonObject WindowData();

// The slide show as the page runs it: the lengths + and - step through, and from the content
// folder's slide-show file (none: nothing) the length and whether the page starts as a show.
QJsonObject SlideShowData(const std::optional<SlideShowSetting>& file);

// How the page's data names when a command's keys work.
QString KeysWorkName(KeysWork when);

}  // namespace pixaro::web
