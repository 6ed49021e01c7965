#pragma once

#include <QByteArray>
#include <string>

#include "check/CatalogueCheck.h"

namespace pixaro::check {

// {"folder", "pictures", "findings": [{"severity", "kind", "number", "path", "message"}],
//  "files": [{"role", "number", "path", "type", "bytes", "width", "height", "seconds",
//  "shows"}]}; a number is null where there is none.
QByteArray ReportJson(const Report& report);

// The same for a person to read: what was found, then the findings, errors first.
std::string ReportText(const Report& report);

}  // namespace pixaro::check
