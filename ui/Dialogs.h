#pragma once

#include "ui/ToolkitDialogs.h"

namespace pixaro {

// The dialogs and message boxes the program asks: the real ones unless a replacement is set,
// so that tests can watch and answer them.
UserDialogs& Dialogs();
// nullptr puts the real dialogs back.
void SetDialogs(UserDialogs* replacement);

// The Info message: how to page, enlarge and pan, one line a paragraph.
void ShowInfoMessage();

}  // namespace pixaro
