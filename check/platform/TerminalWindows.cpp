#include <windows.h>

#include "check/platform/Terminal.h"

namespace pixaro::check {

// Only a console has a mode; a file or a pipe has none.
bool ErrorsGoToTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace pixaro::check
