#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "base/Error.h"

namespace pixaro {

// The executable's file name without its folder, cut at its first point, every character
// after the first in lower case.
QString ApplicationTitle(const QString& executablePath);
// The message with a full stop appended when its last character sorts after ".".
QString DefaultErrorText(const QString& message);
// The text the user reads for an error: our own messages as they are, running out of memory
// in German like them.
QString ErrorMessage(const std::exception& error);
// Stop icon, OK button, the application title as caption.
void ShowDefaultErrorDialog(const std::exception& error);

// Runs one event handler from the toolkit's dispatch. An Error, or any standard exception
// such as running out of memory, ends the handler where it stands and is reported by the
// default error dialog; the program goes on. Exceptions never travel through the toolkit's
// own frames, which are not built to unwind them.
template <class Handler>
void HandleEvent(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowDefaultErrorDialog(error);
    }
}

}  // namespace pixaro
